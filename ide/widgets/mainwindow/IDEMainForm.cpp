/*
 * Builds the IDE's main window: its menus, its tool bars with drop-down menus, and restoring and
 * saving where the window and its bars were placed. The constructor creates the core, the commands
 * data module and the splash timer, then calls CreateMenus before CreateToolbars, because the
 * tool-bar buttons use pop-up menus made there. LoadWindowPlacement comes last because it restores
 * the bar state and walks Toolbars(). Floating bars are held hidden until the native window is
 * first exposed; FirstShown arms that. Several entries are enabled, checked or hidden only just
 * before their menu opens, and closeEvent saves the placement once the core agrees to close.
 */
#include "widgets/mainwindow/IDEMainForm.h"

#include "model/core/Services.h"
#include "widgets/mainwindow/Help.h"
#include "widgets/mainwindow/ShortcutFilter.h"
#include "widgets/mainwindow/TipOfTheDayDialog.h"
#include "widgets/mainwindow/VexaSplashForm.h"
#include "widgets/options/MultipageOptionDialog.h"
#include "widgets/shared/CommandsDataModule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace vexa::ide {

namespace {

// A stored rectangle must show at least this much on some screen.
constexpr int kMinVisiblePart = 50;

// Example: a stored window at x=1900 on a single 1920-wide screen shows 20 pixels across, fewer
// than 50, so it counts as off screen.
bool OnSomeScreen(const QRect& Rect) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect visible = screen->availableGeometry().intersected(Rect);
    if (visible.width() >= kMinVisiblePart && visible.height() >= kMinVisiblePart) return true;
  }
  return false;
}

// QMainWindow::saveState: a header (version marker, version), then sections
// that each begin with a marker byte: the dock areas, one per floating group
// of tool windows, and last the tool bars.
constexpr qint32 kStateVersionMarker = 0xff;
// Two qint32 values, the marker and the version.
constexpr qsizetype kStateHeaderSize = 8;
constexpr uchar kToolbarMarker = 0xfe;
constexpr uchar kToolbarMarkerEx = 0xfc;  // with the rectangle of a floating bar

// Reads a tool-bar section after its marker; true when it is well formed.
bool ReadToolbarSection(QDataStream& In, uchar Marker) {
  // A cap on every count, so corrupt data is rejected instead of driving a huge loop.
  constexpr qint32 kMaxCount = 256;
  qint32 lines = 0;
  In >> lines;
  if (lines < 0 || lines > kMaxCount) return false;
  for (qint32 line = 0; line < lines && In.status() == QDataStream::Ok; ++line) {
    qint32 area = 0, count = 0;
    In >> area >> count;
    // An area outside 0..3 or a count out of range means the bytes are not a tool-bar section.
    if (area < 0 || area > 3 || count < 0 || count > kMaxCount) return false;
    for (qint32 i = 0; i < count && In.status() == QDataStream::Ok; ++i) {
      QString name;
      quint8 shown = 0;
      qint32 pos = 0, size = 0;
      quint32 geometry = 0;
      // The values are read only to walk the structure and are discarded; what counts is whether
      // the stream stays well formed.
      In >> name >> shown >> pos >> size >> geometry;
      if (Marker == kToolbarMarkerEx) In >> geometry;
    }
  }
  return In.status() == QDataStream::Ok;
}

// The part of a saved main-window state that places the tool bars, as a
// state of its own; empty when there is none. Tool windows are docked anew
// at each start, and a floating group restored before they exist would come
// up as an empty window.
QByteArray ToolbarStateOnly(const QByteArray& State) {
  QDataStream header(State);
  header.setVersion(QDataStream::Qt_5_0);
  qint32 marker = 0, version = 0;
  header >> marker >> version;
  if (header.status() != QDataStream::Ok || marker != kStateVersionMarker) return {};
  // The sections before it have no length of their own: the tool bars begin
  // at the first marker from which a whole tool-bar section runs to the end.
  for (qsizetype at = kStateHeaderSize; at < State.size(); ++at) {
    // A marker byte value can also occur inside earlier sections' data, so a candidate is taken
    // only when it parses as a whole tool-bar section ending exactly at the end of the state.
    const auto first = static_cast<uchar>(State[at]);
    if (first != kToolbarMarker && first != kToolbarMarkerEx) continue;
    const QByteArray section = State.mid(at);
    QDataStream in(section);
    in.setVersion(QDataStream::Qt_5_0);
    // Skips the marker byte already examined.
    in.skipRawData(1);
    // The original 8-byte header followed by the tool-bar section forms a state that restoreState
    // accepts on its own.
    if (ReadToolbarSection(in, first) && in.atEnd()) return State.left(kStateHeaderSize) + section;
  }
  return {};
}

QToolBar* MakeToolbar(QMainWindow* Window, const char* Name, const QString& Title) {
  auto* bar = new QToolBar(Title, Window);
  // The object name is what saveState and restoreState use to match a stored bar with this one.
  bar->setObjectName(QLatin1String(Name));
  bar->setIconSize(QSize(16, 16));
  return bar;
}

}  // namespace

TIDEMainForm::TIDEMainForm(QWidget* Parent) : TVexaMainForm(Parent) {
  setObjectName(QStringLiteral("IDEMainForm"));
  setWindowTitle(QStringLiteral("Dornik Vexa Entwicklung"));

  core_ = std::make_shared<TVexaIDECore>(this);
  commands_ = new TCommandsDataModule(this);
  shortcutFilter_ = new TShortcutFilter(this, this);
  // The core is also published through the global VexaIDE.
  VexaIDE = core_;

  tmrSplash = new QTimer(this);
  tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
  tmrSplash->setSingleShot(true);
  tmrSplash->setInterval(kSplashInterval);
  connect(tmrSplash, &QTimer::timeout, this, &TIDEMainForm::SplashTimerFired);

  CreateMenus();
  CreateToolbars();
  LoadWindowPlacement();

  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &TIDEMainForm::ApplicationStateChanged);
}

TIDEMainForm::~TIDEMainForm() {
  // Stopped first so SplashTimerFired cannot run during teardown; the core shuts down before it
  // loses its frame.
  tmrSplash->stop();
  core_->Shutdown();
  core_->SetFrame(nullptr);
  delete shortcutFilter_;
  // Saves the recent lists and the highlighter settings.
  delete commands_;
}

void TIDEMainForm::SetStatusText(int Panel, const QString& Text) { SetPanelText(Panel, Text); }

void TIDEMainForm::AddActions(QWidget* Target, std::initializer_list<TActionSlot> Slots) {
  commands_->AddActions(Target, Slots);
}

void TIDEMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  // Every menu made here is registered with the commands module through WatchMenu.
  auto newMenu = [this](QWidget* Parent, const QString& Title, const char* Name) {
    auto* menu = new QMenu(Title, Parent);
    menu->setObjectName(QLatin1String(Name));
    commands_->WatchMenu(menu);
    return menu;
  };
  auto addItem = [](QMenu* Menu, const QString& Caption, const char* Name) {
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(QLatin1String(Name));
    return item;
  };

  // Datei
  mnuFile = newMenu(this, QStringLiteral("&Datei"), "mnuFile");
  bar->addMenu(mnuFile);
  mnuFileNew = newMenu(mnuFile, QStringLiteral("&Neu"), "mnuFileNew");
  AddActions(mnuFileNew, {TAction::FileNewV2Project, TAction::FileNewV2Module, kSeparator,
                          TAction::FileNewBasicProject});
  mnuFile->addMenu(mnuFileNew);
  AddActions(mnuFile, {TAction::FileOpen});
  mnuFileReopen = newMenu(mnuFile, QStringLiteral("Neu öffnen"), "mnuFileReopen");
  // The same recent-entry actions go into mnuFileReopen and pmnuMRU, each with its own separator
  // between the two lists.
  for (QAction* a : commands_->RecentProjectActions) mnuFileReopen->addAction(a);
  miMRUSeparator = mnuFileReopen->addSeparator();
  miMRUSeparator->setObjectName(QStringLiteral("miMRUSeparator"));
  for (QAction* a : commands_->RecentFileActions) mnuFileReopen->addAction(a);
  mnuFile->addMenu(mnuFileReopen);
  // Qt 6.4 never maps a popup again once it was popped up with no visible
  // entry: a submenu with nothing to list is disabled before its parent opens.
  connect(mnuFile, &QMenu::aboutToShow, this,
          [this] { mnuFileReopen->menuAction()->setEnabled(AnyRecentEntry()); });
  AddActions(mnuFile, {kSeparator, TAction::FileSave, TAction::FileSaveAs, TAction::FileSaveAll,
                       kSeparator, TAction::FileClose, TAction::FileCloseActiveProject,
                       TAction::FileCloseAll, kSeparator, TAction::FilePrint, kSeparator});
  miFileExit = addItem(mnuFile, QStringLiteral("&Beenden"), "miFileExit");
  miFileExit->setStatusTip(QStringLiteral("Beenden"));
  miFileExit->setToolTip(QStringLiteral("Beenden"));
  miFileExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  connect(miFileExit, &QAction::triggered, this, &QWidget::close);

  // Bearbeiten, Suchen
  mnuEdit = newMenu(this, QStringLiteral("&Bearbeiten"), "mnuEdit");
  bar->addMenu(mnuEdit);
  AddActions(mnuEdit,
             {TAction::EditUndo, TAction::EditRedo, kSeparator, TAction::EditCut, TAction::EditCopy,
              TAction::EditPaste, TAction::EditDelete, TAction::EditSelectAll});
  mnuSearch = newMenu(this, QStringLiteral("&Suchen"), "mnuSearch");
  bar->addMenu(mnuSearch);
  AddActions(mnuSearch, {TAction::SearchFind, TAction::SearchFindNext, TAction::SearchFindPrev,
                         TAction::SearchReplace, kSeparator, TAction::SearchDefinition,
                         TAction::SearchDefinitionReturn});

  // Ansicht; the bar items are shared with the tool-bar area's menu.
  mnuView = newMenu(this, QStringLiteral("&Ansicht"), "mnuView");
  bar->addMenu(mnuView);
  mnuViewToolbars = newMenu(mnuView, QStringLiteral("&Werkzeugleisten"), "mnuViewToolbars");
  const char* const toolbarItems[kToolbarCount][2] = {{"&Standard", "miToolbarStandard"},
                                                      {"S&uchen", "miToolbarSearch"},
                                                      {"&Ansicht", "miToolbarView"},
                                                      {"&Projekt", "miToolbarProject"},
                                                      {"S&imulator", "miToolbarSimulator"}};
  // Item i toggles Toolbars()[i], so this table has to follow the order of Toolbars().
  for (int i = 0; i < kToolbarCount; ++i) {
    miToolbars[i] =
        addItem(mnuViewToolbars, QString::fromUtf8(toolbarItems[i][0]), toolbarItems[i][1]);
    miToolbars[i]->setCheckable(true);
    connect(miToolbars[i], &QAction::triggered, this,
            [this, i](bool Checked) { Toolbars()[i]->setVisible(Checked); });
  }
  mnuView->addMenu(mnuViewToolbars);
  miStatusbar = addItem(mnuView, QStringLiteral("Status&zeile"), "miStatusbar");
  miStatusbar->setCheckable(true);
  connect(miStatusbar, &QAction::triggered, Statusbar, &QWidget::setVisible);
  AddActions(mnuView, {kSeparator, TAction::ViewProjectEditor, TAction::ViewMessageViewer,
                       TAction::ViewVariables});
  // Check marks are refreshed each time the menu opens, since bars can also be hidden or shown
  // elsewhere, for example by closing a floating bar.
  connect(mnuView, &QMenu::aboutToShow, this, &TIDEMainForm::UpdateBarChecks);
  connect(mnuViewToolbars, &QMenu::aboutToShow, this, &TIDEMainForm::UpdateBarChecks);

  // Projekt
  mnuProject = newMenu(this, QStringLiteral("&Projekt"), "mnuProject");
  bar->addMenu(mnuProject);
  mnuProjectActivate =
      newMenu(mnuProject, QStringLiteral("&Aktives Projekt festlegen"), "mnuProjectActivate");
  mnuProjectActivate->menuAction()->setStatusTip(QStringLiteral("Projekt aktivieren"));
  mnuProjectActivate->menuAction()->setToolTip(QStringLiteral("Projekt aktivieren"));
  connect(mnuProjectActivate, &QMenu::aboutToShow, this, &TIDEMainForm::UpdateProjectMenu);
  mnuProject->addMenu(mnuProjectActivate);
  // Without any project the activation submenu is disabled.
  connect(mnuProject, &QMenu::aboutToShow, this,
          [this] { mnuProjectActivate->menuAction()->setEnabled(core_->GetProjectCount() > 0); });
  mnuProjectModules =
      newMenu(mnuProject, QStringLiteral("Module im aktiven &Projekt"), "mnuProjectModules");
  AddActions(mnuProjectModules,
             {TAction::ProjectInsertModule, kSeparator, TAction::ProjectEditSystemModules,
              TAction::ProjectEditCommonModules, TAction::ProjectEditProjectModules});
  mnuProject->addMenu(mnuProjectModules);
  AddActions(mnuProject, {kSeparator, TAction::ActiveProjectBuild, TAction::ActiveProjectDownload,
                          kSeparator, TAction::ProjectNextError, TAction::ProjectPrevError});

  // Simulator
  mnuSimulator = newMenu(this, QStringLiteral("S&imulator"), "mnuSimulator");
  bar->addMenu(mnuSimulator);
  AddActions(mnuSimulator, {TAction::SimulatorStart, TAction::SimulatorStepOver,
                            TAction::SimulatorStepInto, TAction::SimulatorStepOut,
                            TAction::SimulatorRunToCursor, kSeparator, TAction::SimulatorPause,
                            TAction::SimulatorReset, kSeparator, TAction::ProjectAddWatch,
                            TAction::ProjectToggleBrkpt, TAction::SimulatorClearAllBrkpts});

  // Optionen: each item runs its option dialog.
  mnuOptions = newMenu(this, QStringLiteral("&Optionen"), "mnuOptions");
  bar->addMenu(mnuOptions);
  miOptionsV2 = addItem(mnuOptions, QStringLiteral("&Vexa II..."), "miOptionsV2");
  miOptionsBasic = addItem(mnuOptions, QStringLiteral("Vexa/&BASIC..."), "miOptionsBasic");
  miOptionsEnvironment =
      addItem(mnuOptions, QStringLiteral("&Umgebungseinstellungen..."), "miOptionsEnvironment");
  for (auto [item, kind] : {std::pair{miOptionsV2, TOptionsDialogKind::V2},
                            std::pair{miOptionsBasic, TOptionsDialogKind::Basic},
                            std::pair{miOptionsEnvironment, TOptionsDialogKind::Environment}}) {
    // kind is copied into an init-capture because the lambda needs its value after this loop
    // iteration.
    connect(item, &QAction::triggered, this, [this, k = kind] { ExecuteOptionsDialog(k, this); });
  }

  // Hilfe
  mnuHelp = newMenu(this, QStringLiteral("&Hilfe"), "mnuHelp");
  bar->addMenu(mnuHelp);
  miHelpIDE = addItem(mnuHelp, QStringLiteral("&Entwicklungsumgebung"), "miHelpIDE");
  miHelpIDE->setShortcut(QKeySequence(Qt::Key_F1));
  connect(miHelpIDE, &QAction::triggered, this, [] { OpenHelpFile(QStringLiteral("vxide.html")); });
  miHelpV2 = addItem(mnuHelp, QStringLiteral("Sprachbeschreibung Vexa &V2"), "miHelpV2");
  connect(miHelpV2, &QAction::triggered, this, [] { OpenHelpFile(QStringLiteral("v2.html")); });
  miHelpBasic = addItem(mnuHelp, QStringLiteral("Sprachbeschreibung Vexa &BASIC"), "miHelpBasic");
  connect(miHelpBasic, &QAction::triggered, this,
          [] { OpenHelpFile(QStringLiteral("vxbasic.html")); });
  mnuHelp->addSeparator();
  // Without addresses to open these two stay hidden.
  miHelpWebProduct =
      addItem(mnuHelp, QStringLiteral("Dornik Vexa im &Internet"), "miHelpWebProduct");
  miHelpWebMaker =
      addItem(mnuHelp, QStringLiteral("Dornik Electronic im I&nternet"), "miHelpWebMaker");
  mnuHelp->addSeparator();
  miHelpTipOfTheDay = addItem(mnuHelp, QStringLiteral("&Tip des Tages"), "miHelpTipOfTheDay");
  connect(miHelpTipOfTheDay, &QAction::triggered, this, &TIDEMainForm::ShowTipOfTheDay);
  mnuHelp->addSeparator();
  miHelpInfo = addItem(mnuHelp, QStringLiteral("&Info"), "miHelpInfo");
  // Enabled only once the splash timer has fired and the splash is closed.
  miHelpInfo->setEnabled(false);
  connect(miHelpInfo, &QAction::triggered, this, [this] { ShowAboutBox(this); });
  // Both language descriptions and both web entries start hidden.
  for (QAction* item : {miHelpV2, miHelpBasic, miHelpWebProduct, miHelpWebMaker})
    item->setVisible(false);

  // Pop-up menus of the tool bars.
  pmnuNew = newMenu(this, QString(), "pmnuNew");
  AddActions(pmnuNew, {TAction::FileNewV2Project, TAction::FileNewV2Module, kSeparator,
                       TAction::FileNewBasicProject});
  pmnuMRU = newMenu(this, QString(), "pmnuMRU");
  for (QAction* a : commands_->RecentProjectActions) pmnuMRU->addAction(a);
  lmiMRUSeparator = pmnuMRU->addSeparator();
  lmiMRUSeparator->setObjectName(QStringLiteral("lmiMRUSeparator"));
  for (QAction* a : commands_->RecentFileActions) pmnuMRU->addAction(a);
  for (auto [menu, separator] :
       {std::pair{mnuFileReopen, miMRUSeparator}, std::pair{pmnuMRU, lmiMRUSeparator}}) {
    QAction* s = separator;
    connect(menu, &QMenu::aboutToShow, this, [s] {
      // The separator between recent projects and recent files shows only when both lists hold
      // entries.
      s->setVisible(CommandsDataModule && CommandsDataModule->BothRecentListsUsed());
    });
  }
  pmnuToolbars = newMenu(this, QString(), "pmnuToolbars");
  // The same checkable actions as in mnuViewToolbars, so checks and toggling stay identical in
  // both menus.
  for (QAction* item : miToolbars) pmnuToolbars->addAction(item);
  pmnuToolbars->addSeparator();
  pmnuToolbars->addAction(miStatusbar);
  connect(pmnuToolbars, &QMenu::aboutToShow, this, &TIDEMainForm::UpdateBarChecks);
}

void TIDEMainForm::CreateToolbars() {
  tb97Standard = MakeToolbar(this, "tb97Standard", QStringLiteral("Standard"));
  AddActions(tb97Standard, {TAction::FileNew, TAction::FileOpen, TAction::FileSave,
                            TAction::FileSaveAll, kSeparator, TAction::FilePrint, kSeparator,
                            TAction::EditCut, TAction::EditCopy, TAction::EditPaste, kSeparator,
                            TAction::EditDelete, kSeparator, TAction::EditUndo, TAction::EditRedo});
  for (auto [action, menu] :
       {std::pair{TAction::FileNew, pmnuNew}, std::pair{TAction::FileOpen, pmnuMRU}}) {
    // File New and File Open get drop-down arrows; qobject_cast yields null when the action has no
    // tool button, and that button is then skipped.
    if (auto* button =
            qobject_cast<QToolButton*>(tb97Standard->widgetForAction(commands_->Action(action)))) {
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      if (menu == pmnuMRU) {
        mruButton_ = button;
        // The filter lets eventFilter swallow presses on the arrow while no recent entry exists.
        button->installEventFilter(this);
      }
    }
  }
  tb97Search = MakeToolbar(this, "tb97Search", QStringLiteral("Suchen"));
  AddActions(tb97Search, {TAction::SearchFind, TAction::SearchFindNext, TAction::SearchFindPrev,
                          kSeparator, TAction::SearchReplace, kSeparator,
                          TAction::SearchCaseSensitive, TAction::SearchWholeWords});
  tb97View = MakeToolbar(this, "tb97View", QStringLiteral("Ansicht"));
  AddActions(tb97View,
             {TAction::ViewProjectEditor, TAction::ViewMessageViewer, TAction::ViewVariables});
  tb97Project = MakeToolbar(this, "tb97Project", QStringLiteral("Projekt"));
  AddActions(tb97Project, {TAction::ActiveProjectBuild, TAction::ActiveProjectDownload, kSeparator,
                           TAction::ProjectNextError, TAction::ProjectPrevError, kSeparator,
                           TAction::SearchDefinition, TAction::SearchDefinitionReturn});
  tb97Simulator = MakeToolbar(this, "tb97Simulator", QStringLiteral("Simulator"));
  AddActions(tb97Simulator,
             {TAction::SimulatorStart, TAction::SimulatorStepOver, TAction::SimulatorStepInto,
              TAction::SimulatorStepOut, TAction::SimulatorRunToCursor, kSeparator,
              TAction::SimulatorPause, TAction::SimulatorReset, kSeparator,
              TAction::SimulatorShowCurrent, kSeparator, TAction::ProjectAddWatch,
              TAction::ProjectToggleBrkpt, TAction::SimulatorClearAllBrkpts});

  // First row Standard, View, Search; second row Project, Simulator.
  addToolBar(Qt::TopToolBarArea, tb97Standard);
  addToolBar(Qt::TopToolBarArea, tb97View);
  addToolBar(Qt::TopToolBarArea, tb97Search);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, tb97Project);
  addToolBar(Qt::TopToolBarArea, tb97Simulator);
}

void TIDEMainForm::LoadWindowPlacement() {
  settings_ = LoadWindowSettings();
  const QRect stored(settings_.Left, settings_.Top, settings_.Width, settings_.Height);
  // A stored place is used only when it has a position and at least 50 by 50 pixels of it fall on
  // some screen.
  if (settings_.HasPlacement() && settings_.HasPosition && OnSomeScreen(stored)) {
    setGeometry(stored);
    if (settings_.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // First start, or a place no screen shows any more: three quarters of
    // the screen, in its middle. A size stored without a place (a run under
    // Wayland) keeps that size and state.
    const QRect available = screen->availableGeometry();
    const bool sizeOnly = settings_.HasPlacement() && !settings_.HasPosition;
    // Example: an available area of 1920x1040 gives 1440x780, grown to the minimum size hint and
    // never larger than the available area, then centred.
    const QSize size = (sizeOnly ? stored.size() : available.size() * 3 / 4)
                           .expandedTo(minimumSizeHint())
                           .boundedTo(available.size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    if (sizeOnly && settings_.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  }
  Statusbar->setVisible(settings_.StatusbarVisible);
  const QByteArray toolbars = ToolbarStateOnly(settings_.ToolbarState);
  // Only the tool-bar part is restored; the tool windows are docked anew in FirstShown.
  if (!toolbars.isEmpty()) restoreState(toolbars);
  // A floating bar mapped before its main window is not kept above it by the
  // window manager, and one mapped, hidden and mapped again before the window
  // manager saw the first map may stay unmapped: it is shown once the main
  // window is on the screen.
  for (QToolBar* bar : Toolbars()) {
    // Held bars are remembered so that ShowHeldBars can show exactly these again.
    if (bar->isFloating() && !bar->isHidden()) {
      bar->hide();
      heldBars_.push_back(bar);
    }
  }
}

void TIDEMainForm::ShowHeldBars() {
  for (QToolBar* bar : heldBars_) bar->show();
  heldBars_.clear();
}

void TIDEMainForm::SaveWindowPlacement() {
  // Held bars are shown first so saveState records them as visible rather than hidden.
  ShowHeldBars();
  // A maximised window keeps its normal rectangle.
  QRect rect = isVisible() ? normalGeometry() : geometry();
  if (!rect.isValid()) rect = geometry();
  TakeWindowPlacement(settings_, rect, isMaximized(), QGuiApplication::platformName());
  settings_.StatusbarVisible = !Statusbar->isHidden();
  settings_.ToolbarState = saveState();
  SaveWindowSettings(settings_);
}

bool TIDEMainForm::AnyRecentEntry() const {
  return !commands_->RecentFiles.IsEmpty() || !commands_->RecentProjects.IsEmpty();
}

bool TIDEMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  // The first expose of the native window removes this filter and releases the held bars, so that
  // happens once.
  if (Event->type() == QEvent::Expose && Watched == windowHandle() && windowHandle()->isExposed()) {
    Watched->removeEventFilter(this);
    ShowHeldBars();
  }
  // The arrow of "Öffnen" cannot be disabled alone: a press on it does
  // nothing while pmnuMRU would be empty.
  const bool press =
      Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick;
  if (Watched == mruButton_ && press && !AnyRecentEntry()) {
    QStyleOptionToolButton option;
    option.initFrom(mruButton_);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    const QRect arrow = mruButton_->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                            QStyle::SC_ToolButtonMenu, mruButton_);
    // Returning true consumes the press, so the empty menu never opens; presses on the button part
    // pass on.
    if (arrow.contains(static_cast<QMouseEvent*>(Event)->position().toPoint())) return true;
  }
  return TVexaMainForm::eventFilter(Watched, Event);
}

void TIDEMainForm::UpdateBarChecks() {
  const auto bars = Toolbars();
  for (int i = 0; i < kToolbarCount; ++i) miToolbars[i]->setChecked(!bars[i]->isHidden());
  miStatusbar->setChecked(!Statusbar->isHidden());
}

void TIDEMainForm::UpdateProjectMenu() {
  const std::vector<TProjectMenuItem> items = core_->ProjectMenuItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Actions are created only when the list grows and are reused afterwards; each keeps the index
    // it was made for, so item i always activates the project at position i.
    if (i == projectItems_.size()) {
      QAction* item = mnuProjectActivate->addAction(QString());
      item->setCheckable(true);
      const int index = int(i);
      connect(item, &QAction::triggered, this, [this, index] { core_->ActivateProjectAt(index); });
      projectItems_.push_back(item);
    }
    QAction* item = projectItems_[i];
    item->setText(items[i].Caption);
    item->setChecked(items[i].Checked);
    item->setVisible(true);
  }
  // Surplus actions are hidden, not deleted: going from 3 projects to 2 hides the third, and it is
  // reused when a third returns.
  for (std::size_t i = items.size(); i < projectItems_.size(); ++i)
    projectItems_[i]->setVisible(false);
}

void TIDEMainForm::FirstShown() {
  // The tool windows are docked on every start; the saved state never places them.
  if (ProjectEditor)
    if (Ref<IVexaToolWindow> window = ProjectEditor->GetToolWindow())
      window->DockInto(this, DockPanelLeft);
  if (MessageView)
    if (Ref<IVexaToolWindow> window = MessageView->GetToolWindow())
      window->DockInto(this, DockPanelBottom);
  if (WatchesView)
    if (Ref<IVexaToolWindow> window = WatchesView->GetToolWindow())
      window->DockInto(this, DockPanelBottom);
  // The window manager has mapped the window when it is first exposed.
  if (QWindow* native = windowHandle(); native && !heldBars_.empty())
    native->installEventFilter(this);
  tmrSplash->start();
}

void TIDEMainForm::SplashTimerFired() {
  CloseSplash();
  miHelpInfo->setEnabled(true);
  if (settings_.ShowTipOfTheDay) ShowTipOfTheDay();
}

void TIDEMainForm::ShowTipOfTheDay() {
  RunTipOfTheDay(this, settings_.NextTipOfTheDay, settings_.ShowTipOfTheDay);
}

void TIDEMainForm::ApplicationStateChanged(Qt::ApplicationState State) {
  applicationState_ = State;
  if (State == Qt::ApplicationActive) return;
  // Some platforms pass through "inactive" while the focus moves between two
  // of our own windows; only a state that lasts counts.
  QTimer::singleShot(0, this, [this] {
    if (applicationState_ != Qt::ApplicationActive) ClearCommandHandlers();
  });
}

void TIDEMainForm::closeEvent(QCloseEvent* Event) {
  // When the core refuses, the window stays open and its placement is not saved.
  if (!core_->CloseQuery()) {
    Event->ignore();
    return;
  }
  SaveWindowPlacement();
  Event->accept();
}

void TIDEMainForm::contextMenuEvent(QContextMenuEvent* Event) {
  // The tool bars and the free room beside them offer pmnuToolbars.
  QWidget* child = childAt(Event->pos());
  bool toolbarArea = false;
  // A click on a tool bar or anything inside one counts as the tool-bar area.
  for (QWidget* w = child; w && w != this; w = w->parentWidget())
    if (qobject_cast<QToolBar*>(w)) toolbarArea = true;
  if (!child) {
    // With no child under the cursor, the strip between the menu bar and the top of pctrlMain
    // counts as the tool-bar area.
    const int top = menuWidget() ? menuWidget()->geometry().bottom() : 0;
    toolbarArea = Event->pos().y() > top && Event->pos().y() < pctrlMain->geometry().top();
  }
  if (!toolbarArea) {
    // Ignored events pass on to the parent, so other context menus are left alone.
    Event->ignore();
    return;
  }
  pmnuToolbars->popup(Event->globalPos());
  Event->accept();
}

}  // namespace vexa::ide
