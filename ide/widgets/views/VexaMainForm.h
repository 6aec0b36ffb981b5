#pragma once

// The base of the IDE main window: the editor page control in the centre,
// three dock areas (left, right, bottom) for the tool windows and the status
// bar with its four panels.

#include "widgets/views/VexaDockPanel.h"

#include <QMainWindow>

#include <array>
#include <vector>

class QDockWidget;
class QLabel;
class QStatusBar;
class QTabWidget;

namespace vexa::ide {

class TVexaDockWidget;

// Status bar panels, left to right.
enum : int {
  StatusPanelCaret = 0,
  StatusPanelModified = 1,
  StatusPanelMode = 2,
  StatusPanelText = 3,
  StatusPanelCount = 4,
};

class TVexaMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // No dock area may be made narrower or lower than this.
  static constexpr int MinDockSize = 42;

  explicit TVexaMainForm(QWidget* Parent = nullptr);
  ~TVexaMainForm() override;

  // The site of an area (left, right or bottom); nullptr for any other area.
  TVexaDockPanel* DockPanel(Qt::DockWidgetArea Area) const;
  // The area a site stands for; Qt::NoDockWidgetArea for anything else.
  static Qt::DockWidgetArea AreaOfSite(const QWidget* Site);

  // Shows: gives the area the client's remembered width (left, right) or
  // height (bottom), a third of the window's width or height without a
  // client, keeps it as the area's extent and shows the client. Hides:
  // closes every tool window of the area, so that it takes no space.
  void ShowDockPanel(QWidget* Panel, bool MakeVisible, TVexaDockWidget* Client);

  // Called by a docked tool window after it was shown or closed.
  void ClientVisibleChanged(TVexaDockWidget* Client);

  // Tool windows docked in an area, in the order they were made; with OnlyVisible those
  // that are not closed (a tab behind another still counts).
  std::vector<TVexaDockWidget*> DockClients(Qt::DockWidgetArea Area, bool OnlyVisible) const;

  // Docks Client into the area of Panel, as a tab behind the area's last
  // tool window when there is one, and shows it.
  void DockClient(TVexaDockWidget* Client, QWidget* Panel);

  // Status panels 0..3; other numbers are ignored. The text panel shows a text
  // wider than itself cut with "…"; PanelText gives the whole text.
  void SetPanelText(int Panel, const QString& Text);
  QString PanelText(int Panel) const;
  QLabel* StatusPanel(int Panel) const;

  QTabWidget* PageControl() const { return pctrlMain; }
  QStatusBar* StatusBar() const { return Statusbar; }

  // The extent the area keeps (width left and right, height bottom, tab bar
  // included): given by ShowDockPanel and by the person's separator drag;
  // 0 before either.
  int StoredExtent(Qt::DockWidgetArea Area) const;

 protected:
  // Once, when the window is shown for the first time (the place to dock
  // the tool windows).
  virtual void FirstShown() {}

  // A press and release of the mouse on the window (on a separator) keeps
  // the extents it changed; more room (tool bars in fewer rows) gives the
  // areas their stored extent back.
  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  // A grown window gives the areas it squeezed their stored extent back.
  void resizeEvent(QResizeEvent* Event) override;

  QTabWidget* pctrlMain = nullptr;
  QStatusBar* Statusbar = nullptr;
  TVexaDockPanel* DockPanelLeft = nullptr;
  TVexaDockPanel* DockPanelRight = nullptr;
  TVexaDockPanel* DockPanelBottom = nullptr;

 private:
  std::array<QLabel*, StatusPanelCount> FPanels{};
  bool FShown = false;
  bool FShowingPanel = false;
  // Left, right, bottom: the stored extents, and the extents shown when the
  // mouse was pressed on the window.
  std::array<int, 3> FExtents{};
  std::array<int, 3> FPressedExtents{};
  // The room the centre and the areas had after the last layout.
  QSize FRoom;

  // The area's first shown tool window that is not behind another tab.
  TVexaDockWidget* FrontClient(Qt::DockWidgetArea Area) const;
  // The extent the area shows now; 0 when it shows no tool window.
  int ShownExtent(Qt::DockWidgetArea Area) const;
  // Gives the area its stored extent.
  void ApplyExtent(Qt::DockWidgetArea Area);
  // Gives every area its stored extent, laid out at once.
  void ApplyExtents();
  // The width of the centre and the side areas, the height of the centre and
  // the bottom area.
  QSize Room() const;
};

}  // namespace vexa::ide
