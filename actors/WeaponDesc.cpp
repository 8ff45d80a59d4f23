/*
 * Builds a weapon description from its ini file: models and animations, view settings, then one
 * table of modes and one of launches. Both tables are sized from counts in [Stats] and filled from
 * numbered sections. A mode names its launches by number, so a caller goes from GetMode to
 * GetLaunch and has to handle null from either.
 */
#include "actors/WeaponDesc.h"

#include <string>

#include "core/fwini.h"
#include "render/Renderer.h"
#include "world/AnimationCode.h"

WeaponDesc::WeaponDesc(const fwini& ini, ActorContext& game)
    : AnimObjDesc(ini, game), game_(&game) {
    // Runs in this constructor's body, where a virtual call to AnimTypeFromName already reaches
    // WeaponDesc; during the base constructor it would not.
    Load(ini, game);
    focal_ = ini.GetFloat("Info", "Focal", 200.0f);
    near_ = ini.GetFloat("Info", "Near", 1.0f);
    // The far distance is read from the key "Focal" too, so a file that sets Focal gets the
    // same value for both; files rely on it.
    far_ = ini.GetFloat("Info", "Focal", 10.0f);
    ini.GetString("Info", "HUD", hud_, "");

    const int modeCount = ReadCount(ini, "Stats", "NumModes", 0);
    const int launchCount = ReadCount(ini, "Stats", "NumLaunchs", 0);
    modes_.resize(static_cast<std::size_t>(modeCount));
    // Sections count from 1 and the vector from 0, so [Mode1] fills modes_[0].
    for (int n = 1; n <= modeCount; ++n) {
        const std::string section = "Mode" + std::to_string(n);
        WeaponMode& mode = modes_[static_cast<std::size_t>(n - 1)];
        // Launch 3 with NumLaunchs 2 covers launches 3 and 4; GetLaunch returns null for a number
        // past the launch table.
        mode.firstLaunch = ini.GetInt(section, "Launch", 1);
        mode.launchCount = ReadCount(ini, section, "NumLaunchs", 1);
        ini.GetString(section, "HUD", mode.hud, "");
    }
    launches_.resize(static_cast<std::size_t>(launchCount));
    for (int n = 1; n <= launchCount; ++n) {
        const std::string section = "Launch" + std::to_string(n);
        WeaponLaunch& launch = launches_[static_cast<std::size_t>(n - 1)];
        launch.offset = Vertex3(ini.GetFloat(section, "OffsetRight", 0.0f),
                                ini.GetFloat(section, "OffsetDown", 0.0f),
                                ini.GetFloat(section, "OffsetOut", 0.0f));
        ini.GetString(section, "Bullet", launch.bullet, "laser.rof");
        launch.time = ini.GetInt(section, "Time", 0);
    }
}

int WeaponDesc::AnimTypeFromName(const std::string& name) const {
    return WeaponAnimCode(name);
}

void WeaponDesc::ApplyView(Renderer& renderer) const {
    renderer.SetFocal(focal_);
    renderer.SetNearFar(near_, far_);
}

const WeaponMode* WeaponDesc::GetMode(int n) const {
    // Checked before the cast, since n = 0 would wrap to a huge index.
    if (n < 1 || n > GetModeCount())
        return nullptr;
    return &modes_[static_cast<std::size_t>(n - 1)];
}

const WeaponLaunch* WeaponDesc::GetLaunch(int n) const {
    if (n < 1 || n > GetLaunchCount())
        return nullptr;
    return &launches_[static_cast<std::size_t>(n - 1)];
}
