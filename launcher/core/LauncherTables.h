#pragma once
// The launcher's fixed tables: the twelve missions, the nine weapons, the walker models that the
// briefing HUD may show and the buttons of the two menus. Tables are numbered from 1; entry 0 of
// each is unused, as the menus, the dialogs and the staging all count from 1.
#include <array>
#include <string>
#include <vector>

// A hexagonal text button: (X, Y) is the left point of its centre line.
struct TKqZelButton {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int HalfHeight = 20;
    int FontSize = 16;
    std::string Caption;
};

struct TKqZelMenu {
    std::vector<TKqZelButton> buttons;  // entry 0 unused
    int count = 0;
};

struct TKqZelMission {
    std::string Name;
    std::string LevelBase;
    std::string BriefingFile;
    std::string Caption1, Caption2, Caption3;
    std::string Picture1, Picture2, Picture3;
    std::string OutsideRoom;
};

struct TKqZelWeapon {
    std::string Name;
    std::string Picture;
    bool Shoots = true;
    std::string WeaponFile;
};

namespace LauncherTables {

inline constexpr int MissionCount = 12;
inline constexpr int WeaponCount = 9;
inline constexpr int WalkerModelCount = 22;
inline constexpr int MenuCount = 2;

// Missions 1..12 (entry 0 empty).
const std::vector<TKqZelMission>& MissionTable();
// Weapons 1..9 (entry 0 empty).
const std::vector<TKqZelWeapon>& WeaponTable();
// Walker-model room files 1..22 (entry 0 empty).
const std::array<std::string, WalkerModelCount + 1>& WalkerModels();
// Menu 1 (mission menu) or 2 (briefing) with its buttons 1..count.
TKqZelMenu BuildMenu(int menuLevel);
// The three buttons of the weapon dialog: 1 CANCEL, 2 ACCEPT, 3 SKIP.
TKqZelMenu WeaponButtons();

}  // namespace LauncherTables
