/*
 * Tests the main form's status bar panels, its FirstShown hook and ShowDockPanel, each on a window
 * from test::TMainWindowFixture or on one built here. Every test changes fonts, sizes or docking
 * and then calls Settle, so layout and posted events are handled before the geometry is checked.
 * SetStatusFontPixels changes only the pixel size of the status bar's font, so panel widths can be
 * checked under a known font.
 */
#include "DockingTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

namespace vexa::ide {
namespace {

using test::Settle;

// A font in which every status text fits the panels' base widths.
void SetStatusFontPixels(TVexaMainForm& Main, int Pixels) {
  QFont font = Main.StatusBar()->font();
  font.setPixelSize(Pixels);
  Main.StatusBar()->setFont(font);
  // The panels take the new font's widths only after the pending events are handled.
  Settle();
}

TEST(TVexaMainForm, StatusPanelsHaveTheirWidthsAndTheTextPanelTakesTheRest) {
  test::TMainWindowFixture w;
  SetStatusFontPixels(w.Main, 6);
  struct Panel {
    int Width;
    Qt::Alignment Align;
  } const fixed[] = {{80, Qt::AlignCenter}, {64, Qt::AlignCenter}, {80, Qt::AlignCenter}};
  // Starting at -1 lets the first panel sit at x 0; each later panel must start right of the
  // previous one's right edge.
  int right = -1;
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = w.Main.StatusPanel(i);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), fixed[i].Width) << i;
    EXPECT_EQ(panel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << i;
    EXPECT_GT(panel->x(), right) << "left to right";
    right = panel->geometry().right();
  }
  QLabel* text = w.Main.StatusPanel(StatusPanelText);
  EXPECT_GT(text->x(), right);
  EXPECT_GE(text->width(), 50);
  // Indices past the panels, and negative ones, give nullptr instead of a label.
  EXPECT_EQ(w.Main.StatusPanel(4), nullptr);
  EXPECT_EQ(w.Main.StatusPanel(-1), nullptr);

  // Every pixel the window gains goes to the text panel.
  const int before = text->width();
  // The fixed panels keep 80, 64 and 80 pixels, so all 200 new pixels must go to the text panel.
  w.Main.resize(w.Main.width() + 200, w.Main.height());
  Settle();
  EXPECT_EQ(text->width(), before + 200);
  EXPECT_EQ(w.Main.StatusPanel(0)->width(), 80);

  // A long text neither widens the window nor moves the fixed panels; a
  // narrow window still leaves 50 pixels for it.
  const QString progress = QStringLiteral("Download: %1 Bytes übertragen ").repeated(8);
  w.Main.SetPanelText(StatusPanelText, progress);
  Settle();
  EXPECT_EQ(w.Main.PanelText(StatusPanelText), progress);
  EXPECT_EQ(text->toolTip(), progress) << "a text cut off can be read whole";
  EXPECT_EQ(text->width(), before + 200);
  // The long text must not raise the window's minimum width through the text panel's size hint.
  EXPECT_LT(w.Main.minimumSizeHint().width(), 900);
  // A width of 10 is below the minimum, so the window stops at its minimum size and the text panel
  // keeps at least 50 pixels.
  w.Main.resize(10, w.Main.height());
  Settle();
  EXPECT_GE(text->width(), 50);
  // Where the text is cut, "…" says so; a text that fits is shown whole.
  const auto shownFits = [&] {
    // Measures the text the label actually shows, which is the cut version, against the room
    // inside its frame.
    return text->fontMetrics().horizontalAdvance(text->text()) <= text->contentsRect().width();
  };
  const QString narrow = text->text();
  EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
  EXPECT_TRUE(shownFits());
  w.Main.resize(w.Main.width() + 300, w.Main.height());
  Settle();
  // After the window widens by 300 pixels the cut keeps more characters, so the cut is redone on
  // each resize.
  EXPECT_GT(text->text().size(), narrow.size()) << "the cut follows the width";
  EXPECT_TRUE(shownFits());
  // A text that fits is shown unchanged, and at once, with no Settle between.
  w.Main.SetPanelText(StatusPanelText, QStringLiteral("Fertig"));
  EXPECT_EQ(text->text(), "Fertig");
}

// Each fixed panel shows its longest text whole in any font of the status
// bar, and keeps its base width where the texts fit.
TEST(TVexaMainForm, FixedStatusPanelsFitTheirLongestTextsInTheStatusBarsFont) {
  test::TMainWindowFixture w;
  const int base[] = {80, 64, 80};
  const QStringList texts[] = {
      {" 999999:999 ", "      1:  1 "},
      {QString::fromUtf8("Verändert")},
      {QString::fromUtf8("Überschreiben"), "Nur lesen", QString::fromUtf8("Einfügen")}};
  // Going back to 6 pixels after 40 checks that the panels shrink back to their base widths.
  for (int pixels : {6, 40, 6}) {
    SCOPED_TRACE(pixels);
    SetStatusFontPixels(w.Main, pixels);
    int right = -1;
    for (int i = 0; i < 3; ++i) {
      QLabel* panel = w.Main.StatusPanel(i);
      EXPECT_EQ(panel->font().pixelSize(), pixels);
      // Only in the small font must the widths equal the base exactly; at 40 pixels they may grow
      // but never shrink below it.
      if (pixels < 10) {
        EXPECT_EQ(panel->width(), base[i]) << i;
      }
      EXPECT_GE(panel->width(), base[i]) << i;
      for (const QString& text : texts[i]) {
        w.Main.SetPanelText(i, text);
        EXPECT_LE(panel->sizeHint().width(), panel->width()) << text.toStdString();
      }
      EXPECT_GT(panel->x(), right) << "no overlap";
      right = panel->geometry().right();
    }
    EXPECT_GT(w.Main.StatusPanel(StatusPanelText)->x(), right);
  }
}

// Counts the calls of FirstShown and docks a test tool window into the bottom panel from there.
class TCountingMainForm final : public TVexaMainForm {
 public:
  int Shown = 0;
  std::unique_ptr<test::TTestToolWindow> Tool;

 protected:
  void FirstShown() override {
    ++Shown;
    // The place where the IDE docks its tool windows.
    Tool = std::make_unique<test::TTestToolWindow>(this);
    Tool->DockInto(this, DockPanelBottom);
  }
};

// Hiding and showing the window again must not run FirstShown a second time.
TEST(TVexaMainForm, FirstShownRunsOnceAndCanDockToolWindows) {
  test::TestApp();
  TCountingMainForm main;
  main.resize(600, 450);
  EXPECT_EQ(main.Shown, 0);
  main.show();
  (void)QTest::qWaitForWindowExposed(&main);
  Settle();
  main.hide();
  main.show();
  Settle();
  EXPECT_EQ(main.Shown, 1);
  ASSERT_NE(main.Tool->DockWidget(), nullptr);
  EXPECT_EQ(main.dockWidgetArea(main.Tool->DockWidget()), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(main.Tool->Form()->isVisible());
}

TEST(TVexaMainForm, ShowDockPanelWithoutClientGivesAThirdAndHidingFreesTheArea) {
  test::TMainWindowFixture w;
  test::TTestToolWindow tool(&w.Main);
  QWidget* bottom = w.Main.DockPanel(Qt::BottomDockWidgetArea);
  tool.DockInto(&w.Main, bottom);
  Settle();

  // Hiding the bottom site collapses its area to zero height and hides the tool window docked
  // there.
  w.Main.ShowDockPanel(bottom, false, nullptr);
  Settle();
  EXPECT_EQ(w.AreaExtent(Qt::BottomDockWidgetArea), 0);
  EXPECT_TRUE(tool.DockWidget()->isHidden());

  // The dock widget is shown again first, so the following ShowDockPanel only sets the area's
  // size.
  tool.DockWidget()->show();
  Settle();
  // With no client given, the area gets a third of the window's height.
  w.Main.ShowDockPanel(bottom, true, nullptr);
  Settle();
  EXPECT_EQ(tool.DockWidget()->height(), w.Main.height() / 3);

  // Sites of another window or none are ignored.
  TVexaMainForm other;
  // A site of another main window, and a null site, leave this window's bottom area as it is,
  // whether asked to show or to hide.
  w.Main.ShowDockPanel(other.DockPanel(Qt::BottomDockWidgetArea), false, nullptr);
  w.Main.ShowDockPanel(nullptr, false, nullptr);
  w.Main.ShowDockPanel(nullptr, true, nullptr);
  Settle();
  EXPECT_FALSE(tool.DockWidget()->isHidden());
  EXPECT_EQ(tool.DockWidget()->height(), w.Main.height() / 3);
}

}  // namespace
}  // namespace vexa::ide
