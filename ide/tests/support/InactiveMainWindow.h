#pragma once

// The IDE's main window, shown, while another program has the keyboard: the
// hub (VexaIDE) gives it as its main form and no window of the application
// is active.

#include "DockingTestSupport.h"
#include "MockIntfs.h"
#include "model/core/Services.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace vexa::ide::test {

class TInactiveMainWindow {
 public:
  TInactiveMainWindow() : ide_(std::make_shared<testing::NiceMock<MockVexaIDE>>()) {
    ON_CALL(*ide_, GetMainForm()).WillByDefault(testing::Return(&Main));
    previous_ = VexaIDE;
    VexaIDE = ide_;
    Shown = ShowMainWindow(Main, {400, 300});
    Leave();
  }
  ~TInactiveMainWindow() { VexaIDE = previous_; }
  TInactiveMainWindow(const TInactiveMainWindow&) = delete;
  TInactiveMainWindow& operator=(const TInactiveMainWindow&) = delete;

  // The keyboard goes to another program.
  static void Leave() { QApplication::setActiveWindow(nullptr); }

  // The window Dialog is transient for, as the platform is told.
  static QWindow* OwnerOf(const QWidget* Dialog) {
    return Dialog && Dialog->windowHandle() ? Dialog->windowHandle()->transientParent() : nullptr;
  }

  QWidget Main;
  bool Shown = false;

 private:
  std::shared_ptr<testing::NiceMock<MockVexaIDE>> ide_;
  Ref<IVexaIDE> previous_;
};

}  // namespace vexa::ide::test
