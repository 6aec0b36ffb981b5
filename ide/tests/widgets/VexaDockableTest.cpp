/*
 * Tests how tool windows dock into, float from and close out of the main form. The parametrised
 * tests run once for each of the left, right and bottom areas in kAreas. They check that an area
 * collapses to zero when its last tool window closes and keeps the size the user dragged it to.
 * They also check that the area holds a minimum extent and gets its size back after the window
 * shrinks and grows. The other tests cover focus on tabs, the deletion and re-creation of floating
 * forms, the title-bar buttons, floating tab groups with saved state, and a tool window that
 * outlives its main window. Each step is followed by Settle() before anything is measured. A
 * closed docked form is kept hidden, while a closed floating form is deleted; sendPostedEvents
 * with DeferredDelete runs those deletions before a QPointer is checked.
 */
#include "DockingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include "MockIntfs.h"
#include "model/core/Services.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vexa::ide {
namespace {

using test::DragSeparator;
using test::InSight;
using test::Settle;
using test::TTestToolWindow;

// Pairs a dock area with the object name its dock site must have. Site also names each
// instantiated test.
struct AreaCase {
  Qt::DockWidgetArea Area;
  const char* Site;
};

const AreaCase kAreas[] = {
    {Qt::LeftDockWidgetArea, "DockPanelLeft"},
    {Qt::RightDockWidgetArea, "DockPanelRight"},
    {Qt::BottomDockWidgetArea, "DockPanelBottom"},
};

// Width in a side area, height in the bottom one.
int Extent(const QWidget* Dock, Qt::DockWidgetArea Area) {
  return Area == Qt::BottomDockWidgetArea ? Dock->height() : Dock->width();
}

// Each test gets its own main window fixture W.
class DockAreaTest : public ::testing::TestWithParam<AreaCase> {
 protected:
  test::TMainWindowFixture W;
};

TEST_P(DockAreaTest, ClosingTheOnlyToolWindowFreesTheAreaAndShowingItRestoresItsSize) {
  const AreaCase& c = GetParam();
  QWidget* site = W.Main.DockPanel(c.Area);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->objectName(), c.Site);
  // Before anything is docked, the area takes no space.
  EXPECT_EQ(W.AreaExtent(c.Area), 0);

  // Two tool windows take turns in the area, each at the size dragged to.
  TTestToolWindow first(&W.Main), second(&W.Main);
  const struct {
    TTestToolWindow* Tool;
    int Size;
  } turns[] = {{&first, 137}, {&second, 90}};
  // The tool windows take turns: each is docked, dragged, closed and checked before the next is
  // docked, so it is always alone in the area.
  for (const auto& turn : turns) {
    turn.Tool->DockInto(&W.Main, site);
    Settle();
    TVexaDockWidget* dock = turn.Tool->DockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(W.Main.dockWidgetArea(dock), c.Area);
    EXPECT_GT(W.AreaExtent(c.Area), 0);
    // The drag is by the difference between the target and the current extent, so the dock ends at
    // exactly that size. For example, a dock 120 pixels wide is dragged by 17 to reach 137.
    DragSeparator(W.Main, dock, c.Area, turn.Size - Extent(dock, c.Area));
    ASSERT_EQ(Extent(dock, c.Area), turn.Size);

    turn.Tool->Close();
    Settle();
    EXPECT_EQ(W.AreaExtent(c.Area), 0);
    EXPECT_NE(turn.Tool->Form(), nullptr) << "a docked tool window is only hidden";
    // The site name stays remembered after closing, so the tool window can be shown in the same
    // area again.
    EXPECT_EQ(turn.Tool->Data().DockSiteName, c.Site);
  }

  // The window grows meanwhile: an area keeps its tool window's size.
  W.Main.resize(1000, 700);
  Settle();
  // After the window grows to 1000x700, each tool window shown again gets its own size back (137
  // or 90), not the other's and not a share of the larger window.
  for (const auto& turn : turns) {
    turn.Tool->Show(false);
    Settle();
    EXPECT_TRUE(turn.Tool->Form()->isVisible());
    EXPECT_EQ(Extent(turn.Tool->DockWidget(), c.Area), turn.Size);
    turn.Tool->Close();
    Settle();
  }
}

TEST_P(DockAreaTest, AnAreaCannotBeDraggedSmallerThan42Pixels) {
  const AreaCase& c = GetParam();
  TTestToolWindow tool(&W.Main);
  tool.DockInto(&W.Main, W.Main.DockPanel(c.Area));
  Settle();
  TVexaDockWidget* dock = tool.DockWidget();
  const bool bottom = c.Area == Qt::BottomDockWidgetArea;
  // The extent is first set to 120 in code, vertically for the bottom area and horizontally for
  // the sides.
  W.Main.resizeDocks({dock}, {120}, bottom ? Qt::Vertical : Qt::Horizontal);
  Settle();
  ASSERT_EQ(Extent(dock, c.Area), 120);

  // Pulled far towards the window's edge.
  DragSeparator(W.Main, dock, c.Area, -110);
  // Dragging by -110 from 120 would leave 10, but the extent stops at MinDockSize.
  EXPECT_EQ(Extent(dock, c.Area), TVexaMainForm::MinDockSize);

  // Asked in code as well.
  W.Main.resizeDocks({dock}, {10}, bottom ? Qt::Vertical : Qt::Horizontal);
  Settle();
  EXPECT_EQ(Extent(dock, c.Area), TVexaMainForm::MinDockSize);

  // The minimum never keeps a closed area open.
  tool.Close();
  Settle();
  // Closing the tool window still collapses the area to 0.
  EXPECT_EQ(W.AreaExtent(c.Area), 0);
}

// The window made small takes space from the area as well; made large again,
// it gives the area back the size the user dragged it to, also when another
// tab came to the front or the area was shown meanwhile.
TEST_P(DockAreaTest, AnAreaGetsItsSizeBackWhenTheWindowGrowsAgain) {
  const AreaCase& c = GetParam();
  QWidget* site = W.Main.DockPanel(c.Area);
  // Two tool windows share the area as tabs; showing messages puts it in front.
  TTestToolWindow messages(&W.Main, "Meldungen"), watches(&W.Main, "Variablen");
  messages.DockInto(&W.Main, site);
  watches.DockInto(&W.Main, site);
  messages.Show(false);
  Settle();
  // Wider or higher than the small window below.
  W.Main.resizeDocks({messages.DockWidget()}, {390},
                     c.Area == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal);
  Settle();
  const int before = W.AreaExtent(c.Area);
  // The drag adds 60 pixels on top of the 390 set in code, and that larger size is the one that
  // must come back.
  DragSeparator(W.Main, messages.DockWidget(), c.Area, 60);
  const int size = W.AreaExtent(c.Area);
  ASSERT_EQ(size, before + 60);

  const QSize large = W.Main.size();
  // Shrinks the window to 400x300 and runs the given step. It then requires the area to be below
  // its size, and checks that growing the window back restores the size exactly.
  auto smallAndLarge = [&](const std::function<void()>& WhileSmall) {
    W.Main.resize(400, 300);
    Settle();
    WhileSmall();
    Settle();
    ASSERT_LT(W.AreaExtent(c.Area), size) << "the small window squeezes the area";
    W.Main.resize(large);
    Settle();
    EXPECT_EQ(W.AreaExtent(c.Area), size);
  };
  smallAndLarge([] {});
  // Bringing the other tab to the front while the window is small must not lose the size either.
  smallAndLarge([&] { watches.Show(false); });
  messages.Close();
  watches.Close();
  Settle();
  // With both tabs closed, showing one while small reopens the area; growing the window must still
  // restore the dragged size.
  smallAndLarge([&] { messages.Show(false); });
}

// Two tool windows as tabs in one area, both closed and shown again: the
// area comes back at the size it had, tab bar included.
TEST_P(DockAreaTest, ClosingAndShowingBothTabsBringsTheAreaBackWhole) {
  const AreaCase& c = GetParam();
  QWidget* site = W.Main.DockPanel(c.Area);
  TTestToolWindow messages(&W.Main, "Meldungen"), watches(&W.Main, "Variablen");
  messages.DockInto(&W.Main, site);
  watches.DockInto(&W.Main, site);
  Settle();
  // tabifiedDockWidgets of watches lists only messages, so the two form one tab group.
  ASSERT_EQ(W.Main.tabifiedDockWidgets(watches.DockWidget()),
            QList<QDockWidget*>{messages.DockWidget()});
  const int shown = W.AreaExtent(c.Area);
  // The separator is dragged on whichever of the two tabs is in front.
  TVexaDockWidget* front =
      watches.DockWidget()->BehindAnotherTab() ? messages.DockWidget() : watches.DockWidget();
  DragSeparator(W.Main, front, c.Area, 40);
  const int extent = W.AreaExtent(c.Area);
  ASSERT_EQ(extent, shown + 40);

  // Two rounds check that the size survives repeated closing and showing. In each round both are
  // closed with messages first, then shown again with focus.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    messages.Close();
    Settle();
    watches.Close();
    Settle();
    ASSERT_EQ(W.AreaExtent(c.Area), 0);
    messages.Show(true);
    Settle();
    watches.Show(true);
    Settle();
    EXPECT_TRUE(InSight(watches.Form()));
    EXPECT_EQ(W.AreaExtent(c.Area), extent);
  }

  // In the other order as well.
  watches.Close();
  Settle();
  messages.Close();
  Settle();
  // Closed in the reverse order and shown without focus, the area still comes back at the same
  // extent.
  watches.Show(false);
  Settle();
  messages.Show(false);
  Settle();
  EXPECT_EQ(W.AreaExtent(c.Area), extent);
}

// The test name suffix comes from Site, for example DockPanelBottom.
INSTANTIATE_TEST_SUITE_P(Areas, DockAreaTest, ::testing::ValuesIn(kAreas),
                         [](const auto& info) { return std::string(info.param.Site); });

class DockableTest : public ::testing::Test {
 protected:
  test::TMainWindowFixture W;
};

TEST_F(DockableTest, ShowWithFocusBringsATabBehindAnotherToTheFront) {
  TTestToolWindow messages(&W.Main, "Meldungen");
  TTestToolWindow watches(&W.Main, "Variablen");
  messages.DockInto(&W.Main, W.Main.DockPanel(Qt::BottomDockWidgetArea));
  watches.DockInto(&W.Main, W.Main.DockPanel(Qt::BottomDockWidgetArea));
  Settle();
  ASSERT_EQ(W.Main.tabifiedDockWidgets(watches.DockWidget()),
            QList<QDockWidget*>{messages.DockWidget()});

  // The main window must be active so that focus can move to the watches form's edit.
  W.Main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&W.Main));
  messages.Show(false);
  Settle();
  ASSERT_TRUE(InSight(messages.Form()));
  ASSERT_FALSE(InSight(watches.Form()));

  // Showing with focus brings the tab behind to the front and puts focus in its Edit.
  watches.Show(true);
  Settle();
  EXPECT_TRUE(InSight(watches.Form()));
  EXPECT_FALSE(InSight(messages.Form()));
  EXPECT_EQ(QApplication::focusWidget(), watches.Edit());

  // Both still count as open: the area does not collapse behind a tab.
  EXPECT_EQ(W.Main.DockClients(Qt::BottomDockWidgetArea, true).size(), 2u);
}

TEST_F(DockableTest, CloseDeletesAFloatingFormAndShowMakesANewOne) {
  TTestToolWindow tool(&W.Main);
  tool.Show(false);
  Settle();
  ASSERT_NE(tool.DockWidget(), nullptr);
  EXPECT_TRUE(tool.DockWidget()->isFloating()) << "a new form floats by itself";
  EXPECT_EQ(tool.FormsCreated(), 1);
  // This floating size should be stored when the form closes and used again when a new form is
  // made.
  tool.DockWidget()->resize(260, 180);
  Settle();

  QPointer<QWidget> form = tool.Form();
  tool.Close();
  EXPECT_EQ(tool.Form(), nullptr);
  EXPECT_EQ(tool.DockWidget(), nullptr);
  // Runs the pending deferred deletion so the QPointer can show whether the form was deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  // A floating form keeps no site name. Its left offset is stored as 0, with the 260x180 size kept
  // in UndockRight and UndockBottom.
  EXPECT_EQ(tool.Data().DockSiteName, "");
  EXPECT_EQ(tool.Data().UndockLeft, 0);
  EXPECT_EQ(tool.Data().UndockRight, 260);
  EXPECT_EQ(tool.Data().UndockBottom, 180);

  tool.Show(false);
  Settle();
  ASSERT_NE(tool.Form(), nullptr);
  EXPECT_EQ(tool.FormsCreated(), 2);
  EXPECT_TRUE(tool.Form()->isVisible());
  EXPECT_TRUE(tool.DockWidget()->isFloating());
  // The new form floats again at the stored 260x180.
  EXPECT_EQ(tool.DockWidget()->size(), QSize(260, 180));

  // Closed by its own title-bar button: the same.
  form = tool.Form();
  // The dock widget's own close goes the same way as Close(): the form is deleted.
  tool.DockWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(tool.Form(), nullptr);
}

// A new floating form comes up over the main window and on its screen, also
// when it is taller than the space below the main window.
TEST_F(DockableTest, ANewFloatingFormComesUpOverTheMainWindow) {
  // A known position for the main window, away from the screen's top-left corner.
  W.Main.move(40, 30);
  Settle();
  TTestToolWindow tool(&W.Main);
  const QRect screen = W.Main.screen()->availableGeometry();
  // The second size is 200 pixels taller than the screen's available height.
  for (const QSize size : {QSize(260, 180), QSize(250, screen.height() + 200)}) {
    SCOPED_TRACE(size.height());
    tool.Show(false);
    Settle();
    ASSERT_NE(tool.DockWidget(), nullptr);
    tool.DockWidget()->resize(size);
    // The form is parked near the screen's bottom-right corner before it is closed.
    tool.DockWidget()->move(screen.right() - 20, screen.bottom() - 20);
    Settle();
    tool.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    tool.Show(false);
    Settle();
    QWidget* dock = tool.DockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(tool.DockWidget()->isFloating());
    EXPECT_EQ(dock->width(), size.width());
    const QRect frame = dock->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    EXPECT_LE(frame.bottom(), screen.bottom());
    // A frame taller than the main window can't fit inside it, so only the on-screen checks apply
    // to it.
    if (frame.height() < W.Main.height()) {
      EXPECT_TRUE(W.Main.frameGeometry().contains(frame)) << frame.x() << "," << frame.y();
    }
    tool.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(DockableTest, CloseOfADockedFormKeepsItAndTheOtherTabsOpen) {
  TTestToolWindow messages(&W.Main), watches(&W.Main);
  QWidget* bottom = W.Main.DockPanel(Qt::BottomDockWidgetArea);
  messages.DockInto(&W.Main, bottom);
  watches.DockInto(&W.Main, bottom);
  Settle();
  // The bottom area's height with both tabs open, used as the upper bound once one tab is closed.
  const int height = W.AreaExtent(Qt::BottomDockWidgetArea);

  QPointer<QWidget> form = messages.Form();
  messages.Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(messages.Form(), form.data());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(InSight(watches.Form()));
  EXPECT_GT(W.AreaExtent(Qt::BottomDockWidgetArea), 0);
  // With one tab left, the area stays open and no higher than before.
  EXPECT_LE(W.AreaExtent(Qt::BottomDockWidgetArea), height);
}

TEST_F(DockableTest, DockIntoMovesAToolWindowBetweenAreasAndOutOfFloating) {
  TTestToolWindow tool(&W.Main);
  tool.Show(false);
  Settle();
  ASSERT_TRUE(tool.DockWidget()->isFloating());
  // Each DockInto moves the same form out of floating and into each area in turn; FormsCreated
  // staying at 1 shows no new form is made.
  for (const AreaCase& c : kAreas) {
    tool.DockInto(&W.Main, W.Main.DockPanel(c.Area));
    Settle();
    EXPECT_FALSE(tool.DockWidget()->isFloating()) << c.Site;
    EXPECT_EQ(W.Main.dockWidgetArea(tool.DockWidget()), c.Area) << c.Site;
    EXPECT_GT(W.AreaExtent(c.Area), 0) << c.Site;
    EXPECT_EQ(tool.FormsCreated(), 1) << c.Site;
  }
  // After the loop the tool window sits in the bottom area, and the left and right areas it left
  // take no space.
  EXPECT_EQ(W.AreaExtent(Qt::LeftDockWidgetArea), 0);
  EXPECT_EQ(W.AreaExtent(Qt::RightDockWidgetArea), 0);
}

TEST_F(DockableTest, ANewFormBelongsToTheMainFormOfTheIDE) {
  // The IDE's main window wins over the one given at construction.
  TVexaMainForm ideMain;
  // The mock IDE returns ideMain from GetMainForm. VexaIDE is set only around Show and reset to
  // nullptr straight after.
  auto ide = std::make_shared<testing::NiceMock<test::MockVexaIDE>>();
  ON_CALL(*ide, GetMainForm()).WillByDefault(testing::Return(&ideMain));
  VexaIDE = ide;
  TTestToolWindow tool(&W.Main);
  tool.Show(false);
  VexaIDE = nullptr;
  ASSERT_NE(tool.DockWidget(), nullptr);
  // The dock widget is parented to ideMain, not to the W.Main given at construction.
  EXPECT_EQ(tool.DockWidget()->parentWidget(), &ideMain);
  EXPECT_EQ(tool.DockWidget()->MainForm(), &ideMain);
  EXPECT_EQ(tool.GetName(), "TTestToolWindow");
}

TEST_F(DockableTest, TheTitleBarButtonsFloatAndCloseADockedToolWindow) {
  TTestToolWindow tool(&W.Main);
  tool.DockInto(&W.Main, W.Main.DockPanel(Qt::LeftDockWidgetArea));
  Settle();
  // The title bar holds two tool buttons: the first toggles floating and the second closes.
  const QList<QToolButton*> buttons =
      tool.DockWidget()->titleBarWidget()->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  QPointer<QWidget> form = tool.Form();

  buttons[0]->click();  // float
  Settle();
  ASSERT_TRUE(tool.DockWidget()->isFloating());
  EXPECT_EQ(W.AreaExtent(Qt::LeftDockWidgetArea), 0);
  buttons[0]->click();  // and back
  Settle();
  ASSERT_FALSE(tool.DockWidget()->isFloating());
  EXPECT_GT(W.AreaExtent(Qt::LeftDockWidgetArea), 0);

  buttons[1]->click();  // close while docked: hidden, kept
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  EXPECT_FALSE(form.isNull());
  EXPECT_EQ(W.AreaExtent(Qt::LeftDockWidgetArea), 0);
  // Closing while docked keeps the form and remembers the left area's site name.
  EXPECT_EQ(tool.Data().DockSiteName, "DockPanelLeft");
}

// A tool window dragged by its title onto a floating one joins it as a tab in
// one floating window; the main window's saved state brings that window back.
TEST_F(DockableTest, AToolWindowDroppedOnAFloatingOneJoinsItAsATab) {
  TTestToolWindow messages(&W.Main, "Meldungen"), watches(&W.Main, "Variablen");
  messages.Show(false);
  watches.Show(false);
  Settle();
  TVexaDockWidget* target = messages.DockWidget();
  TVexaDockWidget* dragged = watches.DockWidget();
  // saveState and restoreState match dock widgets by object name, so the restore below needs the
  // same names in the other window.
  target->setObjectName("Messages");
  dragged->setObjectName("Watches");
  // The two start apart, so only the drag can put them in one window.
  target->move(100, 100);
  dragged->move(500, 300);
  Settle();
  ASSERT_TRUE(target->isFloating() && dragged->isFloating());

  test::DragOnto(dragged, target);

  // The floating window that now holds both docks, with one tab bar of two tabs.
  QWidget* host = target->window();
  ASSERT_NE(host, &W.Main);
  EXPECT_EQ(dragged->window(), host) << "one floating window holds both";
  EXPECT_TRUE(host->isVisible());
  const QList<QTabBar*> bars = host->findChildren<QTabBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_EQ(bars[0]->count(), 2);
  EXPECT_EQ(W.AreaExtent(Qt::LeftDockWidgetArea), 0);
  EXPECT_EQ(W.AreaExtent(Qt::BottomDockWidgetArea), 0);
  // A dock in a floating group belongs to no area of the main window.
  EXPECT_EQ(target->DockSiteName(), "") << "floating, in no area of the main window";

  // Closed and shown again, both stay in their window.
  watches.Close();
  Settle();
  // Closing inside the floating group keeps the form, as in a dock area.
  EXPECT_EQ(watches.Form(), dragged->widget()) << "kept, as in a dock area";
  watches.Show(false);
  Settle();
  EXPECT_EQ(dragged->window(), host);
  EXPECT_TRUE(watches.Form()->isVisible());

  // The state is restored into a second main window whose two forms start in separate floating
  // windows. It must bring them back as one floating window with two tabs.
  const QByteArray state = W.Main.saveState();
  {
#if defined(__SANITIZE_ADDRESS__)
    // Qt drops, without deleting, the area entries of dock widgets that a
    // restored state puts into a floating group.
    __lsan::ScopedDisabler qtKeepsItsEntries;
#endif
    // The second fixture and its tool windows live only in this block.
    test::TMainWindowFixture other;
    TTestToolWindow messages2(&other.Main, "Meldungen"), watches2(&other.Main, "Variablen");
    messages2.Show(false);
    watches2.Show(false);
    messages2.DockWidget()->setObjectName("Messages");
    watches2.DockWidget()->setObjectName("Watches");
    Settle();
    ASSERT_NE(messages2.DockWidget()->window(), watches2.DockWidget()->window());
    ASSERT_TRUE(other.Main.restoreState(state));
    Settle();
    QWidget* restored = messages2.DockWidget()->window();
    EXPECT_NE(restored, &other.Main);
    EXPECT_EQ(watches2.DockWidget()->window(), restored);
    EXPECT_TRUE(restored->isVisible());
    EXPECT_EQ(restored->findChildren<QTabBar*>().value(0)->count(), 2);
  }

  // And docked into an area, one leaves the window.
  messages.DockInto(&W.Main, W.Main.DockPanel(Qt::LeftDockWidgetArea));
  Settle();
  // Docking messages into the left area takes it out of the group and back into the main window,
  // while watches stays in sight.
  EXPECT_EQ(target->window(), &W.Main);
  EXPECT_GT(W.AreaExtent(Qt::LeftDockWidgetArea), 0);
  EXPECT_TRUE(InSight(watches.Form()));
}

TEST(TVexaDockable, OutlivesItsMainWindow) {
  test::TestApp();
  auto main = std::make_unique<TVexaMainForm>();
  main->show();
  // The tool window is made after the main window, so it is still alive when the main window is
  // destroyed.
  TTestToolWindow tool(main.get());
  tool.DockInto(main.get(), main->DockPanel(Qt::BottomDockWidgetArea));
  Settle();
  main.reset();  // the main window goes first at shut-down
  // With the main window gone, the tool window holds neither form nor dock widget. Close() on it
  // is still allowed, and Show() then makes a new form.
  EXPECT_EQ(tool.Form(), nullptr);
  EXPECT_EQ(tool.DockWidget(), nullptr);
  tool.Close();
  // Without a main window the form is its own floating window.
  tool.Show(false);
  ASSERT_NE(tool.Form(), nullptr);
  EXPECT_TRUE(tool.Form()->isVisible());
}

}  // namespace
}  // namespace vexa::ide
