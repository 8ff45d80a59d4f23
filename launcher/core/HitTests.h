#pragma once
// Which button, mission row, box or arrow of the launcher's screens a point falls on. Every test
// but the two boxes' and the arrows' answers only once the title screen is done.
#include "launcher/core/LauncherTables.h"

namespace HitTests {

inline constexpr int ImageWidth = 638;

// The first button (from 1) whose box holds the point, or -1.
int MenuButtonAt(const TKqZelMenu& menu, bool titleDone, int x, int y);
// The mission row (1..12) under the point on the mission menu (menu level 1), or -1.
int MissionAt(int menuLevel, bool titleDone, int x, int y);
bool InAboutBox(int x, int y);
bool InSettingsBox(int x, int y);
// The weapon dialog's button (1 CANCEL, 2 ACCEPT, 3 SKIP) under the point, or -1.
int WeaponButtonAt(bool titleDone, int x, int y);
// 1 for the left arrow panel, 2 for the right one, -1 elsewhere.
int ArrowAt(int x, int y);

}  // namespace HitTests
