/*
 * Reads and writes the main window's placement, status bar, tool bar layout and tip-of-the-day
 * values in sections Main and Misc, with defaults that match TWindowSettings. Before saving, the
 * window fills the struct through TakeWindowPlacement. The position has its own flag because some
 * platforms report none, and a save then leaves the stored Left and Top alone.
 */
#include "model/settings/WindowSettings.h"

#include "model/settings/Settings.h"

namespace vexa::ide {
namespace {

const QString kMain = QStringLiteral("Main");
const QString kMisc = QStringLiteral("Misc");

}  // namespace

TWindowSettings LoadWindowSettings() {
  TWindowSettings s;
  // -1 marks a value that was never stored, and HasPlacement then stays false.
  s.Left = settings::ReadInteger(kMain, QStringLiteral("Left"), -1);
  s.Top = settings::ReadInteger(kMain, QStringLiteral("Top"), -1);
  s.Width = settings::ReadInteger(kMain, QStringLiteral("Width"), -1);
  s.Height = settings::ReadInteger(kMain, QStringLiteral("Height"), -1);
  // Presence is tested as text because -1, the integer default, can also be a real stored
  // coordinate.
  s.HasPosition = !settings::ReadString(kMain, QStringLiteral("Left"), QString()).isEmpty() &&
                  !settings::ReadString(kMain, QStringLiteral("Top"), QString()).isEmpty();
  // A Maximized flag without a stored rectangle is ignored and stays false.
  if (s.HasPlacement()) s.Maximized = settings::ReadBool(kMain, QStringLiteral("Maximized"), false);
  s.StatusbarVisible = settings::ReadBool(kMain, QStringLiteral("StatusbarVisible"), true);
  // Kept as base64 text so that the INI file stays plain text.
  const QString state = settings::ReadString(kMain, QStringLiteral("ToolbarState"), QString());
  // Text that is not valid base64 gives no result, and ToolbarState stays empty. Empty text
  // decodes to an empty array.
  auto decoded =
      QByteArray::fromBase64Encoding(state.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (decoded) s.ToolbarState = *decoded;
  s.ShowTipOfTheDay = settings::ReadBool(kMisc, QStringLiteral("ShowTipOfTheDay"), true);
  s.NextTipOfTheDay = settings::ReadInteger(kMisc, QStringLiteral("NextTipOfTheDay"), 0);
  return s;
}

void SaveWindowSettings(const TWindowSettings& Settings) {
  // Without a known position, for example on Wayland, the Left and Top already in the file stay as
  // they are.
  if (Settings.HasPosition) {
    settings::WriteInteger(kMain, QStringLiteral("Left"), Settings.Left);
    settings::WriteInteger(kMain, QStringLiteral("Top"), Settings.Top);
  }
  settings::WriteInteger(kMain, QStringLiteral("Width"), Settings.Width);
  settings::WriteInteger(kMain, QStringLiteral("Height"), Settings.Height);
  settings::WriteBool(kMain, QStringLiteral("Maximized"), Settings.Maximized);
  settings::WriteBool(kMain, QStringLiteral("StatusbarVisible"), Settings.StatusbarVisible);
  settings::WriteString(kMain, QStringLiteral("ToolbarState"),
                        QString::fromLatin1(Settings.ToolbarState.toBase64()));
  settings::WriteBool(kMisc, QStringLiteral("ShowTipOfTheDay"), Settings.ShowTipOfTheDay);
  settings::WriteInteger(kMisc, QStringLiteral("NextTipOfTheDay"), Settings.NextTipOfTheDay);
}

bool PlatformKnowsWindowPosition(const QString& PlatformName) {
  // Any platform name starting with "wayland" counts as reporting no position.
  return !PlatformName.startsWith(QLatin1String("wayland"));
}

void TakeWindowPlacement(TWindowSettings& Settings, const QRect& Normal, bool Maximized,
                         const QString& PlatformName) {
  if (PlatformKnowsWindowPosition(PlatformName)) {
    Settings.Left = Normal.left();
    Settings.Top = Normal.top();
    Settings.HasPosition = true;
  }
  Settings.Width = Normal.width();
  Settings.Height = Normal.height();
  Settings.Maximized = Maximized;
}

}  // namespace vexa::ide
