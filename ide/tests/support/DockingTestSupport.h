#pragma once

// A shown main window, tool windows and the person's drags for the docking
// and main-window tests: each tool window's form is a QWidget with one
// QLineEdit, so focus can be checked.

#include "TestApp.h"
#include "widgets/views/VexaDockable.h"
#include "widgets/views/VexaMainForm.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace vexa::ide::test {

class TTestToolWindow : public TVexaDockable {
 public:
  explicit TTestToolWindow(QWidget* MainForm, QString Title = QStringLiteral("Werkzeug"))
      : TVexaDockable(MainForm), FTitle(std::move(Title)) {}

  QLineEdit* Edit() const { return FEdit; }
  int FormsCreated() const { return FCreated; }

 protected:
  QWidget* CreateForm(QWidget* Owner) override {
    auto* form = new QWidget(Owner);
    form->setWindowTitle(FTitle);
    auto* layout = new QVBoxLayout(form);
    FEdit = new QLineEdit(form);
    layout->addWidget(FEdit);
    ++FCreated;
    return form;
  }

 private:
  QString FTitle;
  QPointer<QLineEdit> FEdit;
  int FCreated = 0;
};

// Qt moves a tab behind another out of sight without hiding it.
inline bool InSight(const QWidget* Widget) {
  return Widget && Widget->isVisible() && !Widget->visibleRegion().isEmpty();
}

// Runs the posted layout requests until the window's geometry is final.
inline void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Drags a floating tool window as the user does, by its caption, and lets it
// go over the middle of Target: with grouped dragging the two become tabs of
// one floating window.
inline void DragOnto(QDockWidget* Dragged, QWidget* Target) {
  const QPoint grab = Dragged->titleBarWidget()->mapToGlobal(QPoint(8, 4));
  const QPoint drop = Target->mapToGlobal(Target->rect().center());
  auto send = [&](QEvent::Type Type, QPoint Global, Qt::MouseButtons Buttons) {
    QWidget* receiver = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : Dragged;
    QMouseEvent e(Type, receiver->mapFromGlobal(Global), Global, Qt::LeftButton, Buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(receiver, &e);
    Settle();
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
  for (int i = 1; i <= 8; ++i)
    send(QEvent::MouseMove, grab + (drop - grab) * i / 8, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, drop, Qt::NoButton);
  Settle();
}

// Shows a main window at Size and waits until it is on the screen and laid
// out; false when it never shows.
inline bool ShowMainWindow(QWidget& Window, QSize Size) {
  Window.resize(Size);
  Window.show();
  const bool exposed = QTest::qWaitForWindowExposed(&Window);
  Settle();
  return exposed;
}

// Drags the separator between Dock's area and the centre with the mouse, by
// Grow pixels in the direction that makes the area larger.
inline void DragSeparator(TVexaMainForm& Main, const QWidget* Dock, Qt::DockWidgetArea Area,
                          int Grow) {
  const QRect centre = Main.PageControl()->geometry();
  QPoint grab, target;
  switch (Area) {
    case Qt::LeftDockWidgetArea:
      grab = {(Dock->geometry().right() + centre.left()) / 2, centre.center().y()};
      target = grab + QPoint(Grow, 0);
      break;
    case Qt::RightDockWidgetArea:
      grab = {(centre.right() + Dock->geometry().left()) / 2, centre.center().y()};
      target = grab - QPoint(Grow, 0);
      break;
    default:
      grab = {centre.center().x(), (centre.bottom() + Dock->geometry().top()) / 2};
      target = grab - QPoint(0, Grow);
      break;
  }
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, Main.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&Main, &e);
    Settle();  // the layout moves separators on a zero timer
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
  send(QEvent::MouseMove, (grab + target) / 2, Qt::LeftButton);
  send(QEvent::MouseMove, target, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, target, Qt::NoButton);
  Settle();
}

// A shown main window of a fixed size.
class TMainWindowFixture {
 public:
  TMainWindowFixture() { (void)ShowMainWindow(Main, {900, 600}); }

  QTabWidget* Centre() const { return Main.PageControl(); }

  // The space the area takes from the centre, in the direction that can be
  // resized (width of left and right, height of bottom).
  int AreaExtent(Qt::DockWidgetArea Area) const {
    const QRect centre = Centre()->geometry();
    switch (Area) {
      case Qt::LeftDockWidgetArea: return centre.left();
      case Qt::RightDockWidgetArea: return Main.width() - centre.right() - 1;
      case Qt::BottomDockWidgetArea:
        return Main.StatusBar()->geometry().top() - centre.bottom() - 1;
      default: return -1;
    }
  }

  QApplication& App = TestApp();  // before any widget
  TVexaMainForm Main;
};

}  // namespace vexa::ide::test
