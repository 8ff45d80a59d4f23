/*
 * Maps a point to a button, row, box or arrow by comparing it with fixed or table-driven
 * rectangles. The functions keep no state apart from the weapon button table, which is built once
 * at its first use.
 */
#include "launcher/core/HitTests.h"

#include <cstdlib>

#include "launcher/core/Drawing.h"

namespace HitTests {

int MenuButtonAt(const TKqZelMenu& menu, bool titleDone, int x, int y) {
    if (!titleDone) {
        return -1;
    }
    for (int i = 1; i <= menu.count; ++i) {
        const TKqZelButton& b = menu.buttons[static_cast<size_t>(i)];
        // X is the left edge but Y the vertical middle: Y 100 with HalfHeight 10 covers 90 to 110,
        // edges included.
        if (b.X <= x && x <= b.X + b.Width && b.Y - b.HalfHeight <= y && y <= b.Y + b.HalfHeight) {
            return i;
        }
    }
    return -1;
}

int MissionAt(int menuLevel, bool titleDone, int x, int y) {
    if (!titleDone || menuLevel != 1) {
        return -1;
    }
    for (int i = 0; i < LauncherTables::MissionCount; ++i) {
        // With 12 missions, i = 3 gives 260.0 * 3 / 12 + 160 = 225, so row 4 covers y 225 to 245.
        const int t = Drawing::Nearest(260.0 * i / LauncherTables::MissionCount + 160);
        if (std::abs(x - ImageWidth / 2) <= 141 && t <= y && y <= t + 20) {
            return i + 1;
        }
    }
    return -1;
}

bool InAboutBox(int x, int y) {
    // Edges are excluded, so x runs from 601 to 629.
    return 600 < x && x < 630 && 440 < y && y < 470;
}

bool InSettingsBox(int x, int y) {
    return 555 < x && x < 590 && 440 < y && y < 470;
}

int WeaponButtonAt(bool titleDone, int x, int y) {
    static const TKqZelMenu buttons = LauncherTables::WeaponButtons();
    return MenuButtonAt(buttons, titleDone, x, y);
}

int ArrowAt(int x, int y) {
    if (60 < y && y < 220) {
        if (55 < x && x < 95) {
            return 1;
        }
        if (445 < x && x < 482) {
            return 2;
        }
    }
    return -1;
}

}  // namespace HitTests
