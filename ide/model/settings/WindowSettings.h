#pragma once

// The main window's placement, bar visibility and tip-of-the-day state as
// kept in the settings (sections Main and Misc). The window applies them.

#include <QByteArray>
#include <QRect>
#include <QString>

namespace vexa::ide {

struct TWindowSettings {
  // The normal (not maximised) rectangle; -1 when never stored.
  int Left = -1;
  int Top = -1;
  int Width = -1;
  int Height = -1;
  // Left and Top hold a place: stored, or taken from the window.
  bool HasPosition = false;
  bool Maximized = false;
  bool StatusbarVisible = true;
  // The tool bars' layout as QMainWindow::saveState gives it; empty when none.
  QByteArray ToolbarState;
  bool ShowTipOfTheDay = true;
  int NextTipOfTheDay = 0;

  // A stored rectangle the window takes; otherwise the system places it.
  bool HasPlacement() const { return Width >= 1 && Height >= 1; }
};

// Maximized is only read when a rectangle was stored.
TWindowSettings LoadWindowSettings();
// Left and Top are written only when HasPosition is set.
void SaveWindowSettings(const TWindowSettings& Settings);

// False where the platform tells no window position (Wayland: every window
// reports 0,0).
bool PlatformKnowsWindowPosition(const QString& PlatformName);
// Takes the window's normal rectangle and its maximised state; on a platform
// that tells no position, Left, Top and HasPosition stay as they were.
void TakeWindowPlacement(TWindowSettings& Settings, const QRect& Normal, bool Maximized,
                         const QString& PlatformName);

}  // namespace vexa::ide
