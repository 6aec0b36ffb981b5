/*
 * Tests the tip-of-the-day widget and its dialog. The widget checks are pixel tests: it must clamp
 * its colour-bar width, paint the frame, bar, bitmap, line, heading and wrapped tip in set palette
 * roles, and these are read back from a grabbed image. The dialog tests write a tips file into a
 * per-test temporary directory, then check which line is shown after the dialog opens and after
 * clicks on the next button. They also check how a missing, empty or unset file affects the next
 * button and the startup check box. The last test drives RunTipOfTheDay's modal loop from a
 * zero-delay timer and checks the index and startup flag it hands back.
 */
#include "widgets/mainwindow/TipOfTheDay.h"
#include "widgets/mainwindow/TipOfTheDayDialog.h"

#include "PumpUntil.h"
#include "TestApp.h"
#include "model/files/TipsFile.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vexa::ide {
namespace {

// The tip the dialog is expected to show when no tip could be read; the missing-file and
// empty-file tests compare the shown tip to it exactly.
const QString kErrorText = "Es trat ein Fehler auf beim Lesen der Datei mit den Tips des Tages...";

TEST(TipOfTheDay, ColorBarWidthKeptWithinItsRange) {
  // Called before any widget is built, as the fixture below also does in SetUp.
  test::TestApp();
  TTipOfTheDay tip;
  // The default width, before any setter call.
  EXPECT_EQ(tip.ColorBarWidth(), 42);
  // The accepted range is 0 to 420. Values above it, such as 500 or 421, become 420, and values
  // below it, such as -5 or -1, become 0. Values inside it, such as 54, are kept. Each case is set
  // on the same widget, so a case can't pass by leaving the previous value in place.
  const struct {
    int value, expected;
  } cases[] = {{500, 420}, {-5, 0}, {420, 420}, {421, 420}, {0, 0}, {54, 54}, {-1, 0}};
  for (const auto& c : cases) {
    tip.SetColorBarWidth(c.value);
    // Streaming the input names the failing case in the test output.
    EXPECT_EQ(tip.ColorBarWidth(), c.expected) << c.value;
  }
}

// A dark theme's colours, with others that tell the painted parts apart.
QPalette DistinctPalette() {
  // Window text and Text are light, so the checks below can tell them apart from ToolTipText,
  // which the texts must use instead.
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(40, 40, 40));
  palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
  palette.setColor(QPalette::Base, QColor(30, 30, 30));
  palette.setColor(QPalette::Text, QColor(230, 230, 230));
  palette.setColor(QPalette::Dark, QColor(10, 20, 30));            // bar, line, frame top-left
  palette.setColor(QPalette::Light, QColor(240, 230, 220));        // frame bottom-right
  palette.setColor(QPalette::ToolTipBase, QColor(250, 250, 200));  // info area
  palette.setColor(QPalette::ToolTipText, QColor(200, 0, 0));      // heading and tip
  return palette;
}

TEST(TipOfTheDay, PaintsFrameBarLineBitmapAndTexts) {
  test::TestApp();
  TTipOfTheDay tip;
  // The fixed 400x208 size fixes every coordinate below: the right edge is x=399 and the bottom
  // edge is y=207.
  tip.resize(400, 208);
  // A bar of 54 pixels puts the line's left end at x=54 and gives the bitmap an offset of
  // (54-32)/2 = 11.
  tip.SetColorBarWidth(54);
  tip.SetTip("kurz");
  tip.setPalette(DistinctPalette());
  // grab() renders the widget into a pixmap without the widget being shown.
  const QImage image = tip.grab().toImage();
  const QPalette p = DistinctPalette();
  auto at = [&](int x, int y) { return image.pixelColor(x, y); };

  // The frame's left column and top row are Dark, and its right column and bottom row are Light.
  EXPECT_EQ(at(0, 0), p.color(QPalette::Dark));
  EXPECT_EQ(at(0, 100), p.color(QPalette::Dark));
  EXPECT_EQ(at(399, 100), p.color(QPalette::Light));
  EXPECT_EQ(at(200, 207), p.color(QPalette::Light));
  EXPECT_EQ(at(5, 150), p.color(QPalette::Dark));         // bar below the bitmap
  EXPECT_EQ(at(60, 45), p.color(QPalette::ToolTipBase));  // info area
  EXPECT_EQ(at(390, 190), p.color(QPalette::ToolTipBase));
  // The line reaches from the bar's edge at x=54 to x=397. The pixel at (53,49) lies in the bar
  // beside it, so bar and line meet in one colour.
  EXPECT_EQ(at(54, 50), p.color(QPalette::Dark));  // the line
  EXPECT_EQ(at(397, 50), p.color(QPalette::Dark));
  EXPECT_EQ(at(53, 49), p.color(QPalette::Dark));

  // The bitmap, centred in the bar as far from the top as from the left.
  const int size = 32;
  // With size 32 and a bar of 54 the offset is 11, so every bitmap pixel must lie in x and y from
  // 11 to 42.
  const int offset = (54 - size) / 2;
  int bitmapPixels = 0;
  // The scan covers the top 60 rows of the bar and skips the frame column at x=0. Any pixel that
  // isn't Dark counts as bitmap and must fall inside that square.
  for (int y = 0; y < 60; ++y)
    for (int x = 1; x < 54; ++x)
      if (at(x, y) != p.color(QPalette::Dark)) {
        ++bitmapPixels;
        EXPECT_TRUE(x >= offset && x < offset + size && y >= offset && y < offset + size)
            << x << "," << y;
      }
  // Requiring more than 100 such pixels makes an undrawn bitmap fail, not just a misplaced one.
  EXPECT_GT(bitmapPixels, 100);

  // Heading between the top and the line, tip text below the line, both in
  // the info text colour, never in the theme's light window text.
  auto textPixels = [&](int top, int bottom, QPalette::ColorRole role = QPalette::NoRole) {
    // With NoRole the count is of pixels that differ from the info background; with a role, it is
    // of pixels exactly in that role's colour. Columns 62 to 387 keep the count inside the info
    // area, off the line's ends and the frame.
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 62; x < 388; ++x)
        if (role == QPalette::NoRole ? at(x, y) != p.color(QPalette::ToolTipBase)
                                     : at(x, y) == p.color(role))
          ++n;
    return n;
  };
  // The heading's ink lies in rows 18 to 49 and none in rows 1 to 16. The short tip's ink lies in
  // rows 58 to 79, and rows 100 to 195 stay empty.
  EXPECT_GT(textPixels(18, 50), 50);
  EXPECT_EQ(textPixels(1, 17), 0);
  EXPECT_GT(textPixels(58, 80), 10);
  EXPECT_EQ(textPixels(100, 196), 0);
  EXPECT_GT(textPixels(18, 50, QPalette::ToolTipText), 20);
  EXPECT_GT(textPixels(58, 80, QPalette::ToolTipText), 5);
  // No pixel in the heading or tip rows has the theme's Text colour.
  EXPECT_EQ(textPixels(18, 80, QPalette::Text), 0);
}

TEST(TipOfTheDay, LongTipIsWrappedInsideItsRectangle) {
  test::TestApp();
  TTipOfTheDay tip;
  tip.resize(400, 208);
  tip.setPalette(DistinctPalette());
  // Sixty words make a string far wider than the 326 columns of the text area, so it can only fit
  // by wrapping.
  tip.SetTip(QString("Wort ").repeated(60).trimmed());
  const QImage image = tip.grab().toImage();
  const QColor info = DistinctPalette().color(QPalette::ToolTipBase);
  int rightOfRect = 0, lowerLines = 0;
  // In rows 58 to 195, columns 389 to 398, right of the text rectangle, must stay background.
  // Below row 100, the rectangle must hold ink from the wrapped lines.
  for (int y = 58; y < 196; ++y) {
    for (int x = 389; x < 399; ++x)
      if (image.pixelColor(x, y) != info) ++rightOfRect;
    if (y > 100)
      for (int x = 62; x < 388; ++x)
        if (image.pixelColor(x, y) != info) ++lowerLines;
  }
  EXPECT_EQ(rightOfRect, 0);
  EXPECT_GT(lowerLines, 0);
}

class TipDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::TestApp(); }

  // Writes the bytes to TipsOfTheDay.txt in this test's temporary directory, truncating any
  // earlier content, and returns the path. The directory is removed with the fixture.
  QString Write(const QByteArray& Bytes) {
    const QString name = dir_.path() + "/TipsOfTheDay.txt";
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
    return name;
  }

  QTemporaryDir dir_;
};

TEST_F(TipDialogTest, ThreeTipsInTurnThenTheFirstAgain) {
  TTipOfTheDayDialog dialog;
  // The file mixes LF and CRLF endings; the expected "zwei" shows the carriage return is not part
  // of the tip.
  dialog.SetFileName(Write("eins\nzwei\r\ndrei\n"));
  dialog.SetShowAtStartup(true);
  dialog.show();
  QStringList shown{dialog.TipOfTheDay1->Tip()};
  EXPECT_TRUE(dialog.btnNextTip->isEnabled());
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(dialog.btnNextTip, Qt::LeftButton);
    shown << dialog.TipOfTheDay1->Tip();
  }
  EXPECT_EQ(shown, QStringList({"eins", "zwei", "drei", "eins"}));
  // TipIndex is the 0-based index of the tip after the one shown: with "eins" (index 0) shown, it
  // reads 1.
  EXPECT_EQ(dialog.TipIndex(), 1);
  EXPECT_TRUE(dialog.ShowAtStartup());
  EXPECT_TRUE(dialog.cbShowTipsStartup->isEnabled());
}

TEST_F(TipDialogTest, StoredIndexPastTheEndShowsTheFirstTip) {
  TTipOfTheDayDialog dialog;
  dialog.SetFileName(Write("eins\nzwei\ndrei\n"));
  // 7 lies past the three tips, so the dialog starts again at the first, as the index 1 checked
  // below shows.
  dialog.SetTipIndex(7);
  dialog.show();
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), "eins");
  EXPECT_EQ(dialog.TipIndex(), 1);
}

TEST_F(TipDialogTest, EscapesShownAsTheFileFormatSays) {
  TTipOfTheDayDialog dialog;
  // In the file, the first line is a, two backslashes, n, b, and the second is a, one backslash,
  // n, b. The first shows a backslash followed by n; the second shows a line break.
  dialog.SetFileName(Write("a\\\\nb\na\\nb\n"));
  dialog.show();
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), "a\\nb");
  QTest::mouseClick(dialog.btnNextTip, Qt::LeftButton);
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), "a\nb");
}

TEST_F(TipDialogTest, OneTipLeavesNextDisabled) {
  TTipOfTheDayDialog dialog;
  dialog.SetFileName(Write("nur einer\n"));
  dialog.show();
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), "nur einer");
  // With a single tip there is nothing to go on to.
  EXPECT_FALSE(dialog.btnNextTip->isEnabled());
}

TEST_F(TipDialogTest, MissingFileKeepsTheErrorTextAndTurnsTheBoxOff) {
  TTipOfTheDayDialog dialog;
  // A path in the temporary directory that is never written.
  dialog.SetFileName(dir_.path() + "/fehlt.txt");
  dialog.SetShowAtStartup(true);
  // A stored index is set as well; the error text is still what shows.
  dialog.SetTipIndex(2);
  dialog.show();
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), kErrorText);
  EXPECT_FALSE(dialog.btnNextTip->isEnabled());
  // A missing file unticks and disables the check box, and ShowAtStartup reads false although true
  // was set.
  EXPECT_FALSE(dialog.cbShowTipsStartup->isChecked());
  EXPECT_FALSE(dialog.cbShowTipsStartup->isEnabled());
  EXPECT_FALSE(dialog.ShowAtStartup());
}

TEST_F(TipDialogTest, EmptyFileKeepsTheErrorTextButTheBox) {
  TTipOfTheDayDialog dialog;
  // An empty file also shows the error text, but unlike a missing one it leaves the startup flag
  // and the check box as they were.
  dialog.SetFileName(Write(""));
  dialog.SetShowAtStartup(true);
  dialog.show();
  EXPECT_EQ(dialog.TipOfTheDay1->Tip(), kErrorText);
  EXPECT_FALSE(dialog.btnNextTip->isEnabled());
  EXPECT_TRUE(dialog.ShowAtStartup());
  EXPECT_TRUE(dialog.cbShowTipsStartup->isEnabled());
}

TEST_F(TipDialogTest, WithoutFileNameTheShippedTipsAreShown) {
  TTipOfTheDayDialog dialog;
  dialog.show();
  // Without SetFileName the dialog uses DefaultTipsFileName(). That file yields a tip and an
  // enabled next button, so it holds more than one tip.
  EXPECT_EQ(dialog.FileName(), DefaultTipsFileName());
  EXPECT_NE(dialog.TipOfTheDay1->Tip(), kErrorText);
  EXPECT_TRUE(dialog.btnNextTip->isEnabled());
}

// Return right after the tip shows closes it: the focus starts on the close
// button, not on the check box (which some platform themes tick with Return).
TEST_F(TipDialogTest, ReturnAtOnceClosesItAndKeepsTheTipsOn) {
  TTipOfTheDayDialog dialog;
  dialog.SetShowAtStartup(true);
  dialog.show();
  // Focus arrives through events, so the test waits for the window to be active and then up to 5
  // seconds for focus to land inside the dialog.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_TRUE(test::PumpUntil([&] { return dialog.isAncestorOf(QApplication::focusWidget()); },
                              std::chrono::seconds(5)));
  EXPECT_EQ(QApplication::focusWidget(), dialog.btnClose);
  // The key goes to the window handle, so it reaches whichever widget has focus.
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  // Return on the close button accepts the dialog and leaves the startup flag as it was.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.ShowAtStartup());
}

TEST_F(TipDialogTest, RunTakesIndexAndStartupFlagBack) {
  const QString file = Write("eins\nzwei\ndrei\n");
  int index = 2;
  bool atStartup = true;
  QString firstShown;
  // Runs inside the modal loop: next tip, untick the box, close.
  QTimer::singleShot(0, [&] {
    TTipOfTheDayDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TTipOfTheDayDialog*>(w)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    firstShown = dialog->TipOfTheDay1->Tip();
    QTest::mouseClick(dialog->btnNextTip, Qt::LeftButton);
    dialog->cbShowTipsStartup->setChecked(false);
    // Escape closes the dialog; the checks after the call show that the index and the unticked box
    // still come back.
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  // index and atStartup go in and come back by reference. Index 2 makes "drei" the first tip, and
  // one click on next then leaves index 1.
  RunTipOfTheDay(nullptr, index, atStartup, file);
  EXPECT_EQ(firstShown, "drei");
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(atStartup);
}

}  // namespace
}  // namespace vexa::ide
