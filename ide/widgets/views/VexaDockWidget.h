#pragma once

// The dock widget around a tool window's form (see TVexaDockable).

#include <QDockWidget>
#include <QString>

class QTabBar;

namespace vexa::ide {

class TVexaDockable;
class TVexaMainForm;

// The tab that stands for a dock widget in a shown tab bar beside it (of the
// main window or of a floating group); Bar is nullptr when it has none.
struct TDockTab {
  QTabBar* Bar = nullptr;
  int Index = -1;
  // It is one of several tabs and another one is in front.
  bool Behind() const;
};
TDockTab TabOf(const QDockWidget* Dock);

// The dock widget around a tool window's form. Remembers the width of a left
// or right area and the height of the bottom area when it is closed there,
// and its size while floating.
class TVexaDockWidget final : public QDockWidget {
  Q_OBJECT

 public:
  TVexaDockWidget(TVexaDockable* Owner, QWidget* Parent);
  ~TVexaDockWidget() override;

  // Remembered sizes; without one the form's preferred size.
  int LRDockWidth() const;
  int TBDockHeight() const;
  int UndockWidth() const;
  // Its width in a left or right area, its height with the tab bar below in
  // the bottom area; 0 while floating, hidden or behind another tab.
  int DockedExtent() const;
  // Its tab is not in front.
  bool BehindAnotherTab() const { return TabOf(this).Behind(); }
  int UndockHeight() const;

  void SetAllowDocking(bool Allow);
  bool AllowDocking() const;

  TVexaMainForm* MainForm() const;
  // The site name of its area, empty while floating or outside a main window.
  QString DockSiteName() const;

  // The owner forgets this widget when it goes (Close while floating).
  void Detach() { FOwner = nullptr; }

  // Lets the form shrink so far that the docked widget is MinDockSize
  // wide and high, and no further.
  void FitMinimumSize();

 protected:
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  TVexaDockable* FOwner;
  int FLRDockWidth = 0;
  int FTBDockHeight = 0;
  int FUndockWidth = 0;
  int FUndockHeight = 0;
};

}  // namespace vexa::ide
