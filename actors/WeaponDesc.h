#pragma once
// Description of a held weapon: models and animations named by weapon state and mode, the view
// it draws with, its firing modes and the launches (bolts) of each mode.
#include <cstdint>
#include <string>
#include <vector>

#include "actors/AnimObjDesc.h"

// A firing mode: fires launches firstLaunch .. firstLaunch + launchCount - 1 (1-based).
struct WeaponMode {
    int32_t firstLaunch = 1;
    int32_t launchCount = 1;
    std::string hud;
};

// One bolt of a mode: where it leaves the weapon, its delay after the trigger and its Laser
// description.
struct WeaponLaunch {
    Vertex3 offset;  // right, down, out
    int32_t time = 0;
    std::string bullet;
};

class WeaponDesc : public AnimObjDesc {
public:
    // The models and animations, then [Info] Focal, Near, the far distance and HUD, then the
    // modes and launches.
    WeaponDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescWeapon; }
    // The weapon state letter (L D Q F R S W) x 0x100, a digit second x 0x10, and for S a digit
    // third: "F2" 0x420, "S12" 0x612.
    int AnimTypeFromName(const std::string& name) const override;

    virtual float GetFocal() const { return focal_; }
    // SetFocal(focal), then SetNearFar(near, far).
    virtual void ApplyView(Renderer& renderer) const;

    ActorContext& GetGame() const { return *game_; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    const std::string& GetHud() const { return hud_; }
    int GetModeCount() const { return static_cast<int>(modes_.size()); }
    int GetLaunchCount() const { return static_cast<int>(launches_.size()); }
    // 1-based; null outside 1..count.
    const WeaponMode* GetMode(int n) const;
    const WeaponLaunch* GetLaunch(int n) const;

private:
    ActorContext* game_;
    float focal_ = 200.0f;
    float near_ = 1.0f;
    float far_ = 10.0f;
    std::vector<WeaponMode> modes_;
    std::vector<WeaponLaunch> launches_;
    std::string hud_;
};
