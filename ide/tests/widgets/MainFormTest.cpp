/*
 * Tests the IDE main window through real Qt widgets: its menus, tool bars, option and help
 * dialogs, recent-file lists, project switching, splash timer, closing and window placement. The
 * MainForm fixture builds the window with Make, or with Shown when a test needs it on screen and
 * laid out. TearDown destroys the window before ReleaseServices runs. Items and ActionNames turn
 * action lists into strings so whole menus and bars can be compared at once. Actions that open
 * modal dialogs block inside their own event loop, so the tests queue timers beforehand to
 * inspect, answer or close those dialogs from inside that loop.
 */
#include "widgets/mainwindow/IDEMainForm.h"

#include "MockIntfs.h"
#include "ModalWatcher.h"
#include "TempSettings.h"
#include "TestApp.h"
#include "model/core/Services.h"
#include "model/settings/Settings.h"
#include "widgets/dialogs/NewProjectOrModuleDialog.h"
#include "widgets/mainwindow/TipOfTheDayDialog.h"
#include "widgets/mainwindow/VexaSplashForm.h"
#include "widgets/options/MultipageOptionDialog.h"
#include "widgets/shared/CommandsDataModule.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::ide {
namespace {

using testing::NiceMock;
using testing::Return;

// Walks the actions depth-first and gives one line each: "-" for a separator, otherwise the text,
// then " [shortcut]" if one is set, then " (hidden)" if the action is invisible. A submenu's
// entries follow its item, indented two more spaces per level, so "&Neu" is followed by "  Vexa II
// &Projekt".
std::vector<std::string> Items(const QWidget* Target, const std::string& Indent = "") {
  std::vector<std::string> lines;
  for (QAction* a : Target->actions()) {
    std::string line = Indent;
    if (a->isSeparator()) {
      line += "-";
    } else {
      line += a->text().toStdString();
      // The shortcut is written in Qt's portable text form, so Ctrl+O reads "Ctrl+O" on every
      // platform.
      if (!a->shortcut().isEmpty()) line += " [" + a->shortcut().toString().toStdString() + "]";
      if (!a->isVisible()) line += " (hidden)";
    }
    lines.push_back(line);
    // Recursion happens only for actions that carry a menu; plain actions end the branch.
    if (QMenu* sub = a->menu())
      for (const std::string& s : Items(sub, Indent + "  ")) lines.push_back(s);
  }
  return lines;
}

// Only one level is listed, by object name rather than caption, so tool bar contents can be
// compared without translated texts. Hidden actions count as well, which the MRU test relies on.
std::vector<std::string> ActionNames(const QWidget* Target) {
  std::vector<std::string> names;
  for (QAction* a : Target->actions())
    names.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
  return names;
}

// Shared fixture: each test gets the test application, the tip of the day turned off and a
// temporary settings file that File reads back.
class MainForm : public testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    // No modal tip in the way; the tests of the tip ask for it.
    settings::WriteBool("Misc", "ShowTipOfTheDay", false);
  }
  // The window is destroyed first, while the services it may still use at shutdown are in place;
  // only then are the services released.
  void TearDown() override {
    form.reset();
    ReleaseServices();
  }

  // Assigning the new window builds it before the old one is destroyed, so tests that want a
  // second start reset form first.
  TIDEMainForm& Make() {
    form = std::make_unique<TIDEMainForm>();
    return *form;
  }
  // EXPECT rather than ASSERT: a window that is never exposed is recorded as a failure, but the
  // caller still gets the form.
  TIDEMainForm& Shown() {
    Make().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  // Each call opens a new reader over the temporary file. Keys written through settings::Write*
  // appear there under the "1.0/" prefix.
  std::unique_ptr<QSettings> File() { return temp.File(); }

  test::TTempSettings temp;
  std::unique_ptr<TIDEMainForm> form;
};

// One expected top-level menu: its caption and its flattened entries as Items prints them.
struct MenuCase {
  const char* title;
  std::vector<std::string> items;
};

TEST_F(MainForm, MenusHoldTheirItemsCaptionsAndShortcuts) {
  // With both recent lists empty, each MRU entry is hidden. The reopen submenu holds two groups of
  // five entries, split by a separator.
  const std::string mru = " (hidden)";
  const std::vector<MenuCase> menus = {
      {"&Datei",
       {"&Neu",
        "  Vexa II &Projekt",
        "  Vexa II &Modul",
        "  -",
        "  Vexa/&BASIC Projekt",
        "Öffnen... [Ctrl+O]",
        "Neu öffnen",
        "  MRU1" + mru,
        "  MRU2" + mru,
        "  MRU3" + mru,
        "  MRU4" + mru,
        "  MRU5" + mru,
        "  -",
        "  MRU1" + mru,
        "  MRU2" + mru,
        "  MRU3" + mru,
        "  MRU4" + mru,
        "  MRU5" + mru,
        "-",
        "&Speichern [Ctrl+S]",
        "Speichern &unter...",
        "&Alle speichern [Ctrl+Shift+S]",
        "-",
        "S&chliessen [Ctrl+F4]",
        "Aktives P&rojekt schliessen",
        "Alle schliessen [Ctrl+Shift+F4]",
        "-",
        "Dr&ucken... [Ctrl+P]",
        "-",
        "&Beenden [Alt+F4]"}},
      {"&Bearbeiten",
       {"&Rückgängig [Ctrl+Z]", "&Wiederherstellen [Ctrl+Shift+Z]", "-", "&Ausschneiden [Ctrl+X]",
        "&Kopieren [Ctrl+C]", "&Einfügen [Ctrl+V]", "&Löschen", "Alles &markieren [Ctrl+A]"}},
      {"&Suchen",
       {"&Suchen... [Ctrl+F]", "Vorwärts weitersuchen [F3]", "Rückwärts weitersuchen [Shift+F3]",
        "&Ersetzen... [Ctrl+H]", "-", "Gehe zur &Definition [Ctrl+F11]",
        "&Zurück von Definition  [Ctrl+Shift+F11]"}},
      {"&Ansicht",
       {"&Werkzeugleisten", "  &Standard", "  S&uchen", "  &Ansicht", "  &Projekt", "  S&imulator",
        "Status&zeile", "-", "&Projekte [Ctrl+Alt+P]", "&Meldungen [Ctrl+Alt+M]",
        "Überwachte &Variablen [Ctrl+Alt+V]"}},
      {"&Projekt",
       {"&Aktives Projekt festlegen", "Module im aktiven &Projekt", "  Modul &einfügen...", "  -",
        "  Verwendete &Systemmodule...", "  Verwendete &Gemeinsame Module...",
        "  &Projektmodule bearbeiten...", "-", "Projekt neu &erstellen [Ctrl+F9]",
        "In Vexa Unit übertragen [F12]", "-", "&Nächste Fehlermeldung anzeigen [Alt+F8]",
        "&Vorhergehenden Fehlermeldung anzeigen [Alt+F7]"}},
      {"S&imulator",
       {"Programm ausführen [F9]", "Ganze Routine ausführen [F8]",
        "Einzelne Anweisung ausführen [F7]", "Bis nach Rücksprung ausführen [Shift+F8]",
        "Programm bis Cursor ausführen [F4]", "-", "Programmlauf anhalten",
        "Programm zurücksetzen [Ctrl+F2]", "-", "&Variable überwachen [Ctrl+F7]",
        "Haltepunkt umschalten [Ctrl+F8]", "Alle Haltepunkte löschen [Ctrl+Shift+F8]"}},
      {"&Optionen", {"&Vexa II...", "Vexa/&BASIC...", "&Umgebungseinstellungen..."}},
      {"&Hilfe",
       {"&Entwicklungsumgebung [F1]", "Sprachbeschreibung Vexa &V2 (hidden)",
        "Sprachbeschreibung Vexa &BASIC (hidden)", "-", "Dornik Vexa im &Internet (hidden)",
        "Dornik Electronic im I&nternet (hidden)", "-", "&Tip des Tages", "-", "&Info"}},
  };
  // The window is not shown; the menus already exist once it is constructed.
  TIDEMainForm& w = Make();
  EXPECT_EQ(w.windowTitle(), "Dornik Vexa Entwicklung");
  const QList<QAction*> bar = w.menuBar()->actions();
  // ASSERT, so the loop below never reads past the end of the bar's actions.
  ASSERT_EQ(bar.size(), qsizetype(menus.size()));
  for (std::size_t i = 0; i < menus.size(); ++i) {
    SCOPED_TRACE(menus[i].title);
    EXPECT_EQ(bar[i]->text().toStdString(), menus[i].title);
    ASSERT_NE(bar[i]->menu(), nullptr);
    // Compares whole flattened menus, so a missing, extra or reordered entry, a changed shortcut
    // or a changed visibility all fail here.
    EXPECT_EQ(Items(bar[i]->menu()), menus[i].items);
  }
  // The items bind the command module's actions themselves.
  EXPECT_TRUE(w.mnuFile->actions().contains(CommandsDataModule->Action("actFileSave")));
  // contains compares pointers, so the menus must hold the command module's own action objects and
  // not copies of them.
  EXPECT_TRUE(w.mnuSimulator->actions().contains(CommandsDataModule->Action("actSimulatorStart")));
}

TEST_F(MainForm, OptionItemsOpenTheirDialogsAndInfoWaitsForTheSplashTimer) {
  TIDEMainForm& w = Make();
  // Expected tabs per item, in the order of the loop below: the two language option dialogs show
  // the same two pages and the environment dialog shows one.
  const QStringList tabs[] = {
      {"Syntaxhervorhebung", "Projekt"}, {"Syntaxhervorhebung", "Projekt"}, {"Editor"}};
  int k = 0;
  for (QAction* item : {w.miOptionsV2, w.miOptionsBasic, w.miOptionsEnvironment}) {
    SCOPED_TRACE(item->text().toStdString());
    EXPECT_TRUE(item->isEnabled());
    QStringList shown;
    // Triggering the item runs the dialog modally, so this zero-delay timer fires inside the
    // dialog's event loop. It records the tab captions and rejects the dialog so trigger returns.
    // If no option dialog is modal, nothing is recorded and the comparison below fails.
    QTimer::singleShot(0, [&shown] {
      auto* dialog = qobject_cast<TMultipageOptionDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (int i = 0; i < dialog->pctrlOptionPages->count(); ++i)
        shown << dialog->pctrlOptionPages->tabText(i);
      dialog->reject();
    });
    item->trigger();
    // k advances with the loop, pairing each item with its row of tabs.
    EXPECT_EQ(shown, tabs[k++]);
  }
  // The window was never shown, so the splash timer never started and Info is still disabled.
  EXPECT_FALSE(w.miHelpInfo->isEnabled());
  EXPECT_TRUE(w.miHelpTipOfTheDay->isEnabled());
  EXPECT_TRUE(w.miHelpIDE->isEnabled());
}

// One expected tool bar: object name, title, action names in order, and whether a row break comes
// before it.
struct ToolbarCase {
  const char* name;
  const char* title;
  std::vector<std::string> actions;
  bool breakBefore;
};

TEST_F(MainForm, FiveToolBarsInTwoRowsWithTheirButtons) {
  const std::vector<ToolbarCase> bars = {
      {"tb97Standard",
       "Standard",
       {"actFileNew", "actFileOpen", "actFileSave", "actFileSaveAll", "-", "actFilePrint", "-",
        "actEditCut", "actEditCopy", "actEditPaste", "-", "actEditDelete", "-", "actEditUndo",
        "actEditRedo"},
       false},
      {"tb97View",
       "Ansicht",
       {"actViewProjectEditor", "actViewMessageViewer", "actViewVariables"},
       false},
      {"tb97Search",
       "Suchen",
       {"actSearchFind", "actSearchFindNext", "actSearchFindPrev", "-", "actSearchReplace", "-",
        "actSearchCaseSensitive", "actSearchWholeWords"},
       false},
      {"tb97Project",
       "Projekt",
       {"actActiveProjectBuild", "actActiveProjectDownload", "-", "actProjectNextError",
        "actProjectPrevError", "-", "actSearchDefinition", "actSearchDefinitionReturn"},
       true},
      {"tb97Simulator",
       "Simulator",
       {"actSimulatorStart", "actSimulatorStepOver", "actSimulatorStepInto", "actSimulatorStepOut",
        "actSimulatorRunToCursor", "-", "actSimulatorPause", "actSimulatorReset", "-",
        "actSimulatorShowCurrent", "-", "actProjectAddWatch", "actProjectToggleBrkpt",
        "actSimulatorClearAllBrkpts"},
       false},
  };
  // Shown, because positions and row breaks mean something only once the window is laid out.
  TIDEMainForm& w = Shown();
  // Both start at -1, so the first bar is checked against no neighbour.
  int previousRowTop = -1, previousRight = -1;
  for (const ToolbarCase& c : bars) {
    SCOPED_TRACE(c.name);
    auto* bar = w.findChild<QToolBar*>(c.name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), c.title);
    EXPECT_EQ(ActionNames(bar), c.actions);
    EXPECT_EQ(w.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(w.toolBarBreak(bar), c.breakBefore);
    EXPECT_TRUE(bar->isVisible());
    // Left to right in a row; a break starts a lower row.
    if (c.breakBefore) {
      EXPECT_GT(bar->y(), previousRowTop);
    } else if (previousRowTop >= 0) {
      EXPECT_EQ(bar->y(), previousRowTop);
      EXPECT_GT(bar->x(), previousRight);
    }
    previousRowTop = bar->y();
    previousRight = bar->geometry().right();
  }
  // New and Open drop down their menus.
  struct {
    const char* action;
    QMenu* menu;
  } const dropDowns[] = {{"actFileNew", w.pmnuNew}, {"actFileOpen", w.pmnuMRU}};
  for (const auto& d : dropDowns) {
    // widgetForAction gives the button the bar made for the action; qobject_cast yields null if
    // that widget is not a tool button.
    auto* button = qobject_cast<QToolButton*>(
        w.tb97Standard->widgetForAction(CommandsDataModule->Action(d.action)));
    ASSERT_NE(button, nullptr) << d.action;
    EXPECT_EQ(button->menu(), d.menu) << d.action;
    // MenuButtonPopup gives the button a separate arrow for the menu, while its main part still
    // triggers the action.
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << d.action;
  }
  EXPECT_EQ(Items(w.pmnuNew), (std::vector<std::string>{"Vexa II &Projekt", "Vexa II &Modul", "-",
                                                        "Vexa/&BASIC Projekt"}));
}

TEST_F(MainForm, BarItemsShowTheBarsStateWhenTheMenuOpensAndToggleThem) {
  TIDEMainForm& w = Shown();
  // Guards the indexing below and fixes the size of the bars menu.
  ASSERT_EQ(w.pmnuToolbars->actions().size(), 7);
  // Two bars of state are changed before any menu opens, so the check marks must be read from the
  // bars and not from earlier checks.
  w.tb97Search->hide();
  w.StatusBar()->hide();
  for (QMenu* menu : {w.pmnuToolbars, w.mnuViewToolbars, w.mnuView}) {
    // Every mark is cleared before each menu, so each of the three menus must refresh the marks on
    // its own aboutToShow.
    for (QAction* item : w.miToolbars) item->setChecked(false);
    emit menu->aboutToShow();
    // Order is Standard, Search, View, Project, Simulator, as in the View menu, so only index 1
    // (the hidden Search bar) is unchecked.
    const bool expected[] = {true, false, true, true, true};
    for (int i = 0; i < TIDEMainForm::kToolbarCount; ++i)
      EXPECT_EQ(w.miToolbars[i]->isChecked(), expected[i]) << menu->objectName().toStdString() << i;
    EXPECT_FALSE(w.miStatusbar->isChecked());
  }
  // Search was unchecked, so triggering checks it and shows the bar.
  w.miToolbars[1]->trigger();
  EXPECT_TRUE(w.tb97Search->isVisible());
  // Simulator was checked, so triggering unchecks it and hides the bar.
  w.miToolbars[4]->trigger();
  EXPECT_FALSE(w.tb97Simulator->isVisible());
  w.miStatusbar->trigger();
  EXPECT_TRUE(w.StatusBar()->isVisible());
}

TEST_F(MainForm, TheToolBarAreaOffersTheBarsMenuAndTheEditorAreaDoesNot) {
  TIDEMainForm& w = Shown();
  int shown = 0;
  // Counts each opening of the bars menu. The menu is closed from a queued call, because a popup
  // opened from a context event may block in its own loop.
  QObject::connect(w.pmnuToolbars, &QMenu::aboutToShow, [&] {
    ++shown;
    QTimer::singleShot(0, w.pmnuToolbars, &QMenu::close);
  });
  auto rightClick = [&](QWidget* target, QPoint pos) {
    // A synthetic mouse context event carries both the local position and the matching global one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
    // The short wait lets the queued close run before the next click.
    QTest::qWait(20);
  };
  // A point near the right edge of the Project bar, still inside it.
  rightClick(w.tb97Project, QPoint(w.tb97Project->width() - 2, 5));
  EXPECT_EQ(shown, 1);
  // The free room right of the second row.
  const QPoint free(w.width() - 3, w.tb97Project->geometry().center().y());
  // The click goes to whatever widget lies at that point, in its own coordinates, or to the window
  // itself when no child is there.
  if (QWidget* child = w.childAt(free))
    rightClick(child, child->mapFrom(&w, free));
  else
    rightClick(&w, free);
  EXPECT_EQ(shown, 2);
  // The centre of the page control is the editor area, where no bars menu may appear, so the count
  // stays at 2.
  rightClick(&w, w.PageControl()->geometry().center());
  EXPECT_EQ(shown, 2);
}

TEST_F(MainForm, RecentSeparatorsShowOnlyWhenBothListsHoldEntries) {
  TIDEMainForm& w = Make();
  struct {
    QMenu* menu;
    QAction* separator;
  } const menus[] = {{w.mnuFileReopen, w.miMRUSeparator}, {w.pmnuMRU, w.lmiMRUSeparator}};
  // One recent file and no recent project.
  CommandsDataModule->AddRecentFile("/tmp/a.v2");
  for (const auto& m : menus) {
    // Emitting aboutToShow runs the menu's update synchronously, without opening any popup.
    emit m.menu->aboutToShow();
    // Only one list holds entries, so nothing needs splitting and the separator stays hidden.
    EXPECT_FALSE(m.separator->isVisible());
    EXPECT_TRUE(CommandsDataModule->Action("actMRUFile1")->isVisible());
  }
  CommandsDataModule->AddRecentProject("/tmp/p.v2p");
  for (const auto& m : menus) {
    emit m.menu->aboutToShow();
    // Now both lists hold an entry, so the separator between them shows.
    EXPECT_TRUE(m.separator->isVisible());
  }
  // Five file slots, the separator and five project slots give 11 actions, hidden ones included.
  EXPECT_EQ(ActionNames(w.pmnuMRU).size(), 11u);
}

// Builds a project mock whose name is Name and which allows deactivating and closing. NiceMock
// keeps any other calls from producing warnings.
std::shared_ptr<NiceMock<test::MockVexaProject>> Project(const char* Name) {
  auto p = std::make_shared<NiceMock<test::MockVexaProject>>();
  ON_CALL(*p, GetName()).WillByDefault(Return(QString::fromLatin1(Name)));
  ON_CALL(*p, MayDeactivate()).WillByDefault(Return(true));
  ON_CALL(*p, CloseQuery()).WillByDefault(Return(true));
  return p;
}

TEST_F(MainForm, UpInTheNewDialogMovesOnFromTheRememberedKind) {
  TIDEMainForm& w = Shown();
  // Key clicks reach only an active window, so activation is awaited first.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto projects = std::make_shared<NiceMock<test::MockVexaProjectFactory>>();
  V2ProjectFactory = projects;
  // The remembered kind is a module; Up in the dialog moves to the entry above it, and the test
  // expects that entry to be a V2 project.
  CommandsDataModule->LastCreateType = TFileKind::V2Module;
  // The dialog opens inside the Ctrl+N key click and blocks there, so a timer polling every 10 ms
  // does the typing.
  QTimer keys;
  keys.setInterval(10);
  QObject::connect(&keys, &QTimer::timeout, [&keys] {
    auto* dialog = qobject_cast<TNewProjectOrModuleDialog*>(QApplication::activeModalWidget());
    // Keys go to the focus widget, which Qt sets a little after activating the window.
    if (!dialog || !QTest::qWaitForWindowActive(dialog) ||
        !dialog->isAncestorOf(QApplication::focusWidget()))
      return;
    // Stopped before typing, so the keys are sent only once even if the timer fires again during
    // the clicks.
    keys.stop();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Up);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
  });
  keys.start();
  // Confirming a project creates it once, with an empty name.
  EXPECT_CALL(*projects, CreateProject(QString()));
  // Returns only after the dialog has closed, so the remembered kind can be checked right after.
  QTest::keyClick(w.windowHandle(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(CommandsDataModule->LastCreateType, TFileKind::V2Project);
}

// Clicks Item of an open menu; a submenu item opens its submenu.
void ClickItem(QMenu* Menu, QAction* Item) {
  // Clicks the centre of the item's rectangle in the menu's own coordinates.
  QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
}

// Closes the open menus and waits until none is on the screen.
void CloseMenus() {
  // QPointer turns null if a popup is deleted, so the wait below never touches a freed widget.
  std::vector<QPointer<QWidget>> closed;
  // Closing the top popup makes the one below it the active popup, so the loop closes the whole
  // chain from the inside out.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    closed.emplace_back(popup);
    popup->close();
  }
  (void)QTest::qWaitFor([&] {
    return std::none_of(closed.begin(), closed.end(), [](const QPointer<QWidget>& popup) {
      return popup && popup->windowHandle() && popup->windowHandle()->isExposed();
    });
  });
}

// The visible entries of a menu that is on screen; empty when it is not.
std::vector<std::string> ShownEntries(QMenu* Menu) {
  std::vector<std::string> entries;
  // A menu counts as shown only when it is visible and its native window exists and is exposed; in
  // any other case the list is empty.
  if (!Menu->isVisible() || !Menu->windowHandle() || !Menu->windowHandle()->isExposed())
    return entries;
  for (QAction* a : Menu->actions())
    if (a->isVisible() && !a->isSeparator()) entries.push_back(a->text().toStdString());
  return entries;
}

// A popup shown once with no visible entry is never mapped again: a submenu
// with nothing to list is not opened, and opens with its entries later.
TEST_F(MainForm, ASubmenuTriedWhileEmptyOpensWithItsEntriesLater) {
  TIDEMainForm& w = Shown();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct {
    QMenu* parent;
    QMenu* submenu;
    // Adds one entry to the submenu's source list; entry is the caption expected afterwards.
    std::function<void()> fill;
    std::string entry;
  } const cases[] = {
      {w.mnuFile, w.mnuFileReopen, [] { CommandsDataModule->AddRecentFile("/tmp/a.v2"); },
       "/tmp/a.v2"},
      {w.mnuProject, w.mnuProjectActivate, [] { VexaIDE->AddProject(Project("Alpha")); }, "Alpha"},
  };
  // Opens Parent from the menu bar by mouse, waits until it is on screen, then clicks the
  // submenu's item.
  auto openSubmenu = [&](QMenu* Parent, QMenu* Submenu) {
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                      w.menuBar()->actionGeometry(Parent->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Parent));
    ClickItem(Parent, Submenu->menuAction());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.submenu->objectName().toStdString());
    openSubmenu(c.parent, c.submenu);
    // While its list is empty, the submenu's item is disabled and the submenu does not open.
    EXPECT_FALSE(c.submenu->menuAction()->isEnabled());
    EXPECT_FALSE(c.submenu->isVisible());
    // The menus are closed before filling, so the second attempt starts from a closed menu bar.
    CloseMenus();
    c.fill();
    openSubmenu(c.parent, c.submenu);
    EXPECT_TRUE(c.submenu->menuAction()->isEnabled());
    (void)QTest::qWaitFor([&] { return !ShownEntries(c.submenu).empty(); }, 1000);
    EXPECT_EQ(ShownEntries(c.submenu), std::vector<std::string>{c.entry});
    CloseMenus();
  }

  // The arrow of "Öffnen" opens nothing while both lists are empty.
  CommandsDataModule->RecentFiles.Clear();
  auto* open = qobject_cast<QToolButton*>(
      w.tb97Standard->widgetForAction(CommandsDataModule->Action("actFileOpen")));
  ASSERT_NE(open, nullptr);
  // Three pixels in from the right edge, at half height, falls on the drop-down arrow rather than
  // on the Open part.
  const QPoint arrow(open->width() - 3, open->height() / 2);
  std::vector<std::string> dropDowns;
  // The drop-down runs its own event loop until it is closed.
  QTimer closer;
  closer.setInterval(1);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // Does nothing until the drop-down is visible, so it stays idle if nothing opens.
    if (!w.pmnuMRU->isVisible()) return;
    closer.stop();
    (void)QTest::qWaitFor([&] { return !ShownEntries(w.pmnuMRU).empty(); }, 1000);
    // Records how many entries the drop-down showed, then closes it so mouseClick can return.
    dropDowns.push_back(std::to_string(ShownEntries(w.pmnuMRU).size()));
    CloseMenus();
  });
  // Round 0 has both lists empty and must record nothing; round 1 adds one file and must record
  // "1". So the result is only {"1"}.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) CommandsDataModule->AddRecentFile("/tmp/b.v2");
    closer.start();
    QTest::mouseClick(open, Qt::LeftButton, {}, arrow);
    // Stopped here as well, because in round 0 the timer never finds a menu and would otherwise
    // keep running.
    closer.stop();
  }
  EXPECT_EQ(dropDowns, std::vector<std::string>{"1"});
}

TEST_F(MainForm, OpenProjectsMenuIsBuiltEachTimeAndActivatesTheChosenProject) {
  TIDEMainForm& w = Make();
  auto a = Project("Alpha"), b = Project("Beta"), c = Project("Gamma");
  // All three are added; the expectations below show that the last one added ends up active.
  for (auto& p : {a, b, c}) VexaIDE->AddProject(p);
  auto visibleItems = [&] {
    // The menu is rebuilt on each aboutToShow, and a checked item gets a " *" marker in the list.
    emit w.mnuProjectActivate->aboutToShow();
    std::vector<std::string> items;
    for (QAction* item : w.mnuProjectActivate->actions())
      if (item->isVisible())
        items.push_back(item->text().toStdString() + (item->isChecked() ? " *" : ""));
    return items;
  };
  EXPECT_EQ(visibleItems(), (std::vector<std::string>{"Alpha", "Beta", "Gamma *"}));
  // Choosing the first item makes Alpha the active project.
  w.mnuProjectActivate->actions()[0]->trigger();
  EXPECT_EQ(VexaIDE->GetActiveProject(), a);
  // After Beta is removed, the rebuilt menu lists Alpha and Gamma, with Alpha marked.
  VexaIDE->RemoveProject(b);
  EXPECT_EQ(visibleItems(), (std::vector<std::string>{"Alpha *", "Gamma"}));
  // The third action is kept but hidden, so there are still three actions while only two show.
  EXPECT_EQ(w.mnuProjectActivate->actions().size(), 3) << "items are reused";
  // Index 1 now belongs to Gamma, because the items are refilled in list order after the removal.
  w.mnuProjectActivate->actions()[1]->trigger();
  EXPECT_EQ(VexaIDE->GetActiveProject(), c);
}

TEST_F(MainForm, PublishesItsHubWhileItLivesAndShutsItDown) {
  TIDEMainForm& w = Make();
  // While the window lives, the global VexaIDE is the hub that the window returns from Core.
  EXPECT_EQ(VexaIDE, w.Core());
  EXPECT_NE(CommandsDataModule, nullptr);
  // Text set through the hub's status calls ends up in the window's status panels.
  VexaIDE->SetStatusText(StatusPanelText, "Übersetze...");
  VexaIDE->SetStatusText(StatusPanelCaret, "1: 1");
  EXPECT_EQ(w.PanelText(StatusPanelText), "Übersetze...");
  EXPECT_EQ(w.PanelText(StatusPanelCaret), "1: 1");
  EXPECT_EQ(VexaIDE->GetMainForm(), &w);
  EXPECT_EQ(w.GetPageControl(), w.PageControl());

  auto editor = std::make_shared<NiceMock<test::MockVexaSourceEditor>>();
  VexaIDE->AddEditor(editor);
  EditCommandHandler = std::make_shared<NiceMock<test::MockEditCommands>>();
  // Destroying the window must close each open editor once.
  EXPECT_CALL(*editor, Close());
  CommandsDataModule->AddRecentFile("/tmp/shut.v2");
  // Destruction clears the three globals and has the command module save its recent lists to the
  // settings.
  form.reset();
  EXPECT_EQ(VexaIDE, nullptr);
  EXPECT_EQ(CommandsDataModule, nullptr);
  EXPECT_EQ(EditCommandHandler, nullptr);
  EXPECT_EQ(File()->value("1.0/MostRecentlyUsed/MRUFile1").toString(), "/tmp/shut.v2")
      << "the command module saved its lists";
}

TEST_F(MainForm, FirstShowDocksTheToolWindowsOfTheAssignedServices) {
  auto treeWindow = std::make_shared<NiceMock<test::MockVexaToolWindow>>();
  auto messageWindow = std::make_shared<NiceMock<test::MockVexaToolWindow>>();
  auto watchesWindow = std::make_shared<NiceMock<test::MockVexaToolWindow>>();
  auto tree = std::make_shared<NiceMock<test::MockProjectEditor>>();
  auto messages = std::make_shared<NiceMock<test::MockMessageView>>();
  auto watches = std::make_shared<NiceMock<test::MockWatchesView>>();
  ON_CALL(*tree, GetToolWindow()).WillByDefault(Return(treeWindow));
  ON_CALL(*messages, GetToolWindow()).WillByDefault(Return(messageWindow));
  ON_CALL(*watches, GetToolWindow()).WillByDefault(Return(watchesWindow));
  ProjectEditor = tree;
  MessageView = messages;
  WatchesView = watches;

  TIDEMainForm& w = Make();
  {
    // InSequence makes the order binding: the tree docks left, then messages and watches dock at
    // the bottom, in that order.
    testing::InSequence order;
    EXPECT_CALL(*treeWindow, DockInto(&w, w.DockPanel(Qt::LeftDockWidgetArea)));
    EXPECT_CALL(*messageWindow, DockInto(&w, w.DockPanel(Qt::BottomDockWidgetArea)));
    EXPECT_CALL(*watchesWindow, DockInto(&w, w.DockPanel(Qt::BottomDockWidgetArea)));
  }
  // The splash timer starts only on the first show, as a single 2000 ms shot.
  EXPECT_FALSE(w.tmrSplash->isActive());
  w.show();
  EXPECT_TRUE(w.tmrSplash->isActive());
  EXPECT_TRUE(w.tmrSplash->isSingleShot());
  EXPECT_EQ(w.tmrSplash->interval(), 2000);
  w.hide();
  // Another show must not dock anything again; one more DockInto call would exceed the expected
  // calls.
  w.show();  // a second show docks nothing again
  testing::Mock::VerifyAndClearExpectations(treeWindow.get());
  testing::Mock::VerifyAndClearExpectations(messageWindow.get());
}

TEST_F(MainForm, WithoutServicesTheFirstShowDocksNothing) {
  TIDEMainForm& w = Shown();
  // With no services assigned, the first show creates no dock widget but still starts the splash
  // timer.
  EXPECT_TRUE(w.findChildren<QDockWidget*>().isEmpty());
  EXPECT_TRUE(w.tmrSplash->isActive());
}

struct TipCase {
  const char* name;
  bool showTip;
};

// Runs the splash tests once with the tip wanted and once without.
class SplashTimer : public MainForm, public testing::WithParamInterface<TipCase> {};

TEST_P(SplashTimer, EnablesInfoAndShowsTheTipWhenWanted) {
  // Overrides the setting that SetUp turned off.
  settings::WriteBool("Misc", "ShowTipOfTheDay", GetParam().showTip);
  settings::WriteInteger("Misc", "NextTipOfTheDay", 2);
  TIDEMainForm& w = Make();
  // Shortened to 50 ms so the test does not wait two seconds; this must happen before show, which
  // starts the timer.
  w.tmrSplash->setInterval(50);
  test::TModalWatcher<TTipOfTheDayDialog> tips;
  w.show();
  // Info becomes enabled when the timer fires; the wait allows up to 3 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.miHelpInfo->isEnabled(); }, 3000));
  QTest::qWait(100);
  EXPECT_EQ(tips.Seen, GetParam().showTip ? 1 : 0);
  // The dialog moved on to the next tip.
  EXPECT_EQ(w.WindowSettings().NextTipOfTheDay, GetParam().showTip ? 3 : 2);
  EXPECT_EQ(w.WindowSettings().ShowTipOfTheDay, GetParam().showTip);
  // The timer runs once.
  QTest::qWait(150);
  EXPECT_EQ(tips.Seen, GetParam().showTip ? 1 : 0);
  w.close();
  auto file = File();
  EXPECT_EQ(file->value("1.0/Misc/NextTipOfTheDay").toInt(), GetParam().showTip ? 3 : 2);
  // The bool setting is stored as the integer 1 or 0.
  EXPECT_EQ(file->value("1.0/Misc/ShowTipOfTheDay").toInt(), GetParam().showTip ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, SplashTimer,
                         testing::Values(TipCase{"Shown", true}, TipCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainForm, ARefusedCloseKeepsTheWindowAndWritesNothing) {
  TIDEMainForm& w = Shown();
  auto editor = std::make_shared<NiceMock<test::MockVexaSourceEditor>>();
  ON_CALL(*editor, GetModified()).WillByDefault(Return(true));
  // The first close query refuses, the second agrees; a modified editor is asked each time.
  EXPECT_CALL(*editor, CloseQuery()).WillOnce(Return(false)).WillOnce(Return(true));
  VexaIDE->AddEditor(editor);
  // close returns false and the window stays, with no geometry written.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(File()->contains("1.0/Main/Width"));
  // Exit closes the window; now the editor agrees and the placement is written.
  w.miFileExit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(File()->contains("1.0/Main/Width"));
}

struct ModalItemCase {
  const char* name;
  // Pointer to the window's action member, read through w.* in the test.
  QAction* TIDEMainForm::*item;
};

class ModalItems : public MainForm, public testing::WithParamInterface<ModalItemCase> {};

TEST_P(ModalItems, ShowTheirDialogOverTheWindow) {
  TIDEMainForm& w = Shown();
  test::TModalWatcher<TTipOfTheDayDialog> tips;
  test::TModalWatcher<TVexaSplashForm> about;
  QWidget* parent = nullptr;
  // Fires inside the dialog's modal loop after 5 ms and records the dialog's parent widget.
  QTimer::singleShot(5, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) parent = dialog->parentWidget();
  });
  QAction* item = w.*GetParam().item;
  // Info is disabled until the splash timer fires, so it is enabled here by hand.
  item->setEnabled(true);
  item->trigger();
  // The tip item must bring up only the tip dialog; the Info item must bring up only the splash
  // form.
  const bool isTip = GetParam().item == &TIDEMainForm::miHelpTipOfTheDay;
  EXPECT_EQ(tips.Seen, isTip ? 1 : 0);
  EXPECT_EQ(about.Seen, isTip ? 0 : 1);
  EXPECT_EQ(parent, &w);
}

INSTANTIATE_TEST_SUITE_P(Help, ModalItems,
                         testing::Values(ModalItemCase{"TipOfTheDay",
                                                       &TIDEMainForm::miHelpTipOfTheDay},
                                         ModalItemCase{"Info", &TIDEMainForm::miHelpInfo}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainForm, ClosingKeepsThePlacementBarsAndTheNormalRectangleOfAMaximisedWindow) {
  // A stored place that the first start must take over exactly.
  settings::WriteInteger("Main", "Left", 30);
  settings::WriteInteger("Main", "Top", 40);
  settings::WriteInteger("Main", "Width", 640);
  settings::WriteInteger("Main", "Height", 420);
  TIDEMainForm& w = Shown();
  EXPECT_EQ(w.geometry(), QRect(30, 40, 640, 420));
  w.tb97View->hide();
  w.StatusBar()->hide();
  // Maximised, the window's geometry no longer equals the stored rectangle.
  w.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
  ASSERT_TRUE(w.close());
  auto file = File();
  // The normal rectangle is written, not the maximised one, together with a Maximized flag of 1.
  EXPECT_EQ(file->value("1.0/Main/Left").toInt(), 30);
  EXPECT_EQ(file->value("1.0/Main/Top").toInt(), 40);
  EXPECT_EQ(file->value("1.0/Main/Width").toInt(), 640);
  EXPECT_EQ(file->value("1.0/Main/Height").toInt(), 420);
  EXPECT_EQ(file->value("1.0/Main/Maximized").toInt(), 1);
  EXPECT_EQ(file->value("1.0/Main/StatusbarVisible").toInt(), 0);
  // Bar placement is stored as one non-empty string; this test does not read its contents.
  EXPECT_FALSE(file->value("1.0/Main/ToolbarState").toString().isEmpty());
  // The first window is destroyed before the second start, so the two never exist at once.
  form.reset();

  // The next start comes back as it was left.
  TIDEMainForm& next = Shown();
  EXPECT_TRUE(next.isMaximized());
  EXPECT_TRUE(next.StatusBar()->isHidden());
  EXPECT_TRUE(next.tb97View->isHidden());
  EXPECT_FALSE(next.tb97Search->isHidden());
  // The second window comes up maximised, yet keeps 30,40,640x420 as its normal rectangle.
  EXPECT_EQ(next.normalGeometry(), QRect(30, 40, 640, 420));
}

// Drags a tool bar by its handle and lets it go over the middle of the window.
void FloatToolbar(QMainWindow& Window, QToolBar* Bar) {
  // The grab point is the middle of the handle: the left layout margin plus half the handle's
  // extent from the style.
  const int handle = Bar->layout()->contentsMargins().left() +
                     Bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, Bar) / 2;
  const QPoint grab = Bar->mapToGlobal(QPoint(handle, Bar->height() / 2));
  const QPoint drop = Window.mapToGlobal(Window.rect().center());
  auto send = [&](QEvent::Type Type, QPoint Global, Qt::MouseButtons Buttons) {
    // Once the press starts a drag, the bar or a helper may grab the mouse, so later events go to
    // the grabber.
    QWidget* receiver = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : Bar;
    QMouseEvent e(Type, receiver->mapFromGlobal(Global), Global, Qt::LeftButton, Buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(receiver, &e);
    QApplication::processEvents();
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
  // Eight steps move from grab to drop; at i = 4 the pointer is halfway.
  for (int i = 1; i <= 8; ++i)
    send(QEvent::MouseMove, grab + (drop - grab) * i / 8, Qt::LeftButton);
  // The release reports no buttons still held, which ends the drag.
  send(QEvent::MouseButtonRelease, drop, Qt::NoButton);
}

// A floating bar left from the last session is shown once the main window is
// on the screen, as one floated during the session is: mapped earlier, the
// window manager may leave it below the window or unmapped.
TEST_F(MainForm, AToolBarLeftFloatingComesBackAboveTheWindow) {
  TIDEMainForm& w = Shown();
  FloatToolbar(w, w.tb97Project);
  // The drag must have turned the bar into a floating window.
  ASSERT_TRUE(w.tb97Project->isFloating());
  ASSERT_TRUE(w.close());
  form.reset();

  TIDEMainForm& next = Make();
  ASSERT_TRUE(next.tb97Project->isFloating());
  // Restored as floating, the bar is not shown until the main window is.
  EXPECT_FALSE(next.tb97Project->isVisible()) << "shown before the main window";
  ASSERT_NE(next.tb97Project->windowHandle(), nullptr);
  bool windowExposed = false;
  // Records, at the moment the bar becomes visible, whether the main window is already exposed.
  QObject::connect(next.tb97Project->windowHandle(), &QWindow::visibleChanged, [&](bool Visible) {
    if (Visible) windowExposed = next.windowHandle()->isExposed();
  });
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next.tb97Project));
  EXPECT_TRUE(windowExposed) << "shown before the main window was on the screen";
  // The bar's window is transient for the main window, which keeps it above that window.
  EXPECT_EQ(next.tb97Project->windowHandle()->transientParent(), next.windowHandle());
}

struct PlacementCase {
  const char* name;
  QRect stored;  // width 0: none
};

class Placement : public MainForm, public testing::WithParamInterface<PlacementCase> {};

// A first start, and a place no screen shows any more, give a window of a
// sensible size on the screen.
TEST_P(Placement, AWindowWithoutAUsablePlaceComesUpOnTheScreen) {
  // A width of 0 means no stored place, so nothing is written and the window starts as on a first
  // start.
  const QRect stored = GetParam().stored;
  if (stored.width() > 0) {
    settings::WriteInteger("Main", "Left", stored.left());
    settings::WriteInteger("Main", "Top", stored.top());
    settings::WriteInteger("Main", "Width", stored.width());
    settings::WriteInteger("Main", "Height", stored.height());
    // The maximised flag is stored too, so the test can check that it is dropped along with the
    // unusable place.
    settings::WriteBool("Main", "Maximized", true);
  }
  TIDEMainForm& w = Shown();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
  // A sensible size means at least half the available width and height of the primary screen.
  EXPECT_GE(w.width(), screen.width() / 2);
  EXPECT_GE(w.height(), screen.height() / 2);
  EXPECT_FALSE(w.isMaximized()) << "Maximized belongs to the dropped place";
  EXPECT_TRUE(w.StatusBar()->isVisible());
  // Every tool bar and the status bar start visible when no usable place was stored.
  for (QToolBar* bar : w.Toolbars()) EXPECT_TRUE(bar->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, Placement,
                         testing::Values(PlacementCase{"FirstStart", QRect()},
                                         PlacementCase{"OffScreen", QRect(9000, 9000, 500, 400)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A size stored without a place (a run under Wayland) comes back in the
// middle of the screen.
TEST_F(MainForm, ASizeWithoutAPlaceIsCentred) {
  // Only the size is stored, with no Left or Top.
  settings::WriteInteger("Main", "Width", 500);
  settings::WriteInteger("Main", "Height", 400);
  TIDEMainForm& w = Shown();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // alignedRect centres 500x400 in the available area of the primary screen.
  EXPECT_EQ(w.geometry(),
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(500, 400), screen));
}

TEST_F(MainForm, HandlersAreClearedWhenTheApplicationGoesInactiveNotForOurOwnDialog) {
  TIDEMainForm& w = Shown();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EditCommandHandler = std::make_shared<NiceMock<test::MockEditCommands>>();
  // Both handlers are set, so the test can check that inactivity clears both.
  FileCommandHandler = std::make_shared<NiceMock<test::MockFileCommands>>();

  // A modal dialog of ours takes the activation and gives it back.
  bool sawDialog = false;
  // Runs inside dialog.exec's loop: it waits, notes whether a modal dialog is up, then closes it
  // so exec returns.
  QTimer::singleShot(0, [&] {
    QTest::qWait(50);
    sawDialog = QApplication::activeModalWidget() != nullptr;
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  QDialog dialog(&w);
  // Our own modal dialog takes the activation and gives it back; the handlers must survive that.
  dialog.exec();
  QTest::qWait(20);
  EXPECT_TRUE(sawDialog);
  EXPECT_NE(EditCommandHandler, nullptr);

  // Inactive only while the focus passes between two of our windows.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  // The clearing is deferred, so an inactive state followed at once by an active one leaves the
  // handlers in place.
  QTest::qWait(20);
  EXPECT_NE(EditCommandHandler, nullptr);

  // Another application comes to the front.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  // A lasting inactive state clears both handlers within a second.
  EXPECT_TRUE(QTest::qWaitFor([] { return !EditCommandHandler; }, 1000));
  EXPECT_EQ(FileCommandHandler, nullptr);
  // Leaves the application reported as active again.
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
}

}  // namespace
}  // namespace vexa::ide
