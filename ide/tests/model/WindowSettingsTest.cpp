/*
 * Tests how window placement, status bar, toolbar state and tip-of-the-day values are loaded from
 * and saved to the settings. Each test gets its own temporary settings file through TTempSettings.
 * Values go in through SaveWindowSettings or directly through settings::Write*, and come back
 * through LoadWindowSettings or by reading the file under keys of the form 1.0/Group/Name. Tests
 * call settings::ReleaseSettings between saving and loading, so the reload starts from a released
 * settings object.
 */
#include "model/settings/WindowSettings.h"

#include "TempSettings.h"
#include "model/settings/Settings.h"

#include <gtest/gtest.h>

namespace vexa::ide {
namespace {

// With nothing stored, every coordinate is -1 and HasPlacement is false, so the window's place is
// left to the system; the status bar and the tip are on, and the tip index starts at 0.
TEST(WindowSettings, FirstStartLeavesPlacementToTheSystemWithStatusBarAndTip) {
  test::TTempSettings temp;
  TWindowSettings s = LoadWindowSettings();
  EXPECT_FALSE(s.HasPlacement());
  EXPECT_EQ(s.Left, -1);
  EXPECT_EQ(s.Top, -1);
  EXPECT_EQ(s.Width, -1);
  EXPECT_EQ(s.Height, -1);
  EXPECT_FALSE(s.Maximized);
  EXPECT_TRUE(s.StatusbarVisible);
  EXPECT_TRUE(s.ToolbarState.isEmpty());
  EXPECT_TRUE(s.ShowTipOfTheDay);
  EXPECT_EQ(s.NextTipOfTheDay, 0);
}

// One parameter row: a stored width and height and whether they count as a placement. Left and Top
// are always written as 10 and 20, so only the size decides.
struct StoredSize {
  const char* name;
  int width;
  int height;
  bool placed;  // and so Maximized is read
};

class MaximizedTest : public testing::TestWithParam<StoredSize> {};

// Maximized is stored as true in every row but only comes back true when the size is usable. A
// width of 0 or a height of -1 makes HasPlacement false and Maximized then reads false, while 1x1
// is still accepted.
TEST_P(MaximizedTest, IsOnlyReadWithAStoredSize) {
  test::TTempSettings temp;
  settings::WriteInteger("Main", "Left", 10);
  settings::WriteInteger("Main", "Top", 20);
  settings::WriteInteger("Main", "Width", GetParam().width);
  settings::WriteInteger("Main", "Height", GetParam().height);
  settings::WriteBool("Main", "Maximized", true);
  TWindowSettings s = LoadWindowSettings();
  EXPECT_EQ(s.HasPlacement(), GetParam().placed);
  EXPECT_EQ(s.Maximized, GetParam().placed);
}

// The lambda names each instance after its row, e.g.
// Sizes/MaximizedTest.IsOnlyReadWithAStoredSize/NoWidth.
INSTANTIATE_TEST_SUITE_P(Sizes, MaximizedTest,
                         testing::Values(StoredSize{"Valid", 800, 600, true},
                                         StoredSize{"Smallest", 1, 1, true},
                                         StoredSize{"NoWidth", 0, 600, false},
                                         StoredSize{"NoHeight", 800, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowSettings, SavedValuesComeBackUnderTheirKeys) {
  test::TTempSettings temp;
  TWindowSettings saved;
  saved.Left = -8;  // a maximised window's edge lies off the screen
  saved.Top = 4;
  // HasPosition is set by hand, so the negative Left still counts as a real position and must
  // survive the round trip.
  saved.HasPosition = true;
  saved.Width = 1024;
  saved.Height = 700;
  saved.Maximized = true;
  saved.StatusbarVisible = false;
  // The explicit length keeps the bytes after the embedded zero, so the round trip checks that
  // binary toolbar state is stored without loss.
  saved.ToolbarState = QByteArray("\x00\xff\x01state=\n[x]", 12);
  saved.ShowTipOfTheDay = false;
  saved.NextTipOfTheDay = 7;
  SaveWindowSettings(saved);

  auto file = temp.File();
  // Booleans land in the file as "1" and "0" and integers as decimal text.
  EXPECT_EQ(file->value("1.0/Main/Width").toString(), "1024");
  EXPECT_EQ(file->value("1.0/Main/Maximized").toString(), "1");
  EXPECT_EQ(file->value("1.0/Main/StatusbarVisible").toString(), "0");
  EXPECT_EQ(file->value("1.0/Misc/ShowTipOfTheDay").toString(), "0");
  EXPECT_EQ(file->value("1.0/Misc/NextTipOfTheDay").toString(), "7");
  // Only presence is checked here because the file holds an encoded form of the bytes; the content
  // is compared after the reload.
  EXPECT_TRUE(file->contains("1.0/Main/ToolbarState"));

  // Releasing the settings before the load makes the reload go through what was written above.
  settings::ReleaseSettings();
  TWindowSettings loaded = LoadWindowSettings();
  EXPECT_TRUE(loaded.HasPosition);
  EXPECT_EQ(loaded.Left, -8);
  EXPECT_EQ(loaded.Top, 4);
  EXPECT_EQ(loaded.Width, 1024);
  EXPECT_EQ(loaded.Height, 700);
  EXPECT_TRUE(loaded.Maximized);
  EXPECT_FALSE(loaded.StatusbarVisible);
  EXPECT_EQ(loaded.ToolbarState, saved.ToolbarState);
  EXPECT_FALSE(loaded.ShowTipOfTheDay);
  EXPECT_EQ(loaded.NextTipOfTheDay, 7);
}

// Under Wayland every window reports 0,0: the place stored before stays, a
// first run stores none, and X11 takes its place again.
TEST(WindowSettings, APlatformWithoutWindowPositionsStoresOnlyTheSize) {
  test::TTempSettings temp;
  const QRect reported(0, 0, 800, 500);
  TWindowSettings first = LoadWindowSettings();
  // On wayland-egl the reported 0,0 is not a position, so a first run stores no Left or Top, only
  // the 800x500 size and Maximized true.
  TakeWindowPlacement(first, reported, true, "wayland-egl");
  SaveWindowSettings(first);
  EXPECT_FALSE(temp.File()->contains("1.0/Main/Left"));
  EXPECT_FALSE(temp.File()->contains("1.0/Main/Top"));
  settings::ReleaseSettings();
  TWindowSettings loaded = LoadWindowSettings();
  // A stored size alone is a placement, so HasPlacement is true while HasPosition stays false.
  EXPECT_TRUE(loaded.HasPlacement());
  EXPECT_FALSE(loaded.HasPosition);
  EXPECT_TRUE(loaded.Maximized);

  // A position written directly, as an earlier run on a platform with positions would leave it.
  settings::WriteInteger("Main", "Left", 30);
  settings::WriteInteger("Main", "Top", 40);
  loaded = LoadWindowSettings();
  // Still on Wayland, the reported 0,0 does not replace the stored 30,40, while the size and
  // Maximized false come from this call.
  TakeWindowPlacement(loaded, reported, false, "wayland");
  SaveWindowSettings(loaded);
  auto file = temp.File();
  EXPECT_EQ(file->value("1.0/Main/Left").toInt(), 30);
  EXPECT_EQ(file->value("1.0/Main/Top").toInt(), 40);
  EXPECT_EQ(file->value("1.0/Main/Width").toInt(), 800);
  EXPECT_EQ(file->value("1.0/Main/Maximized").toInt(), 0);

  // On xcb the reported rectangle is taken whole, position included.
  TakeWindowPlacement(loaded, QRect(5, 25, 640, 400), false, "xcb");
  EXPECT_EQ(QRect(loaded.Left, loaded.Top, loaded.Width, loaded.Height), QRect(5, 25, 640, 400));
}

// A stored value that does not decode gives an empty toolbar state.
TEST(WindowSettings, AnUnreadableToolbarStateIsNone) {
  test::TTempSettings temp;
  settings::WriteString("Main", "ToolbarState", "not base64 ***");
  EXPECT_TRUE(LoadWindowSettings().ToolbarState.isEmpty());
}

}  // namespace
}  // namespace vexa::ide
