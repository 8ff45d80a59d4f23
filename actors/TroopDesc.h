#pragma once
// Description of a character: models and animations named by posture, health, stance and move
// mode, walking speeds, eye heights per posture, the postures it may take, its weapon and its
// HUD screen.
#include <cstdint>
#include <string>

#include "actors/AnimObjDesc.h"

class WeaponDesc;

class TroopDesc : public AnimObjDesc {
public:
    // Allowed-posture bits; standing is always allowed.
    static constexpr int32_t kAllowStand = 1;
    static constexpr int32_t kAllowKneel = 2;
    static constexpr int32_t kAllowProne = 4;
    static constexpr int32_t kAllowFly = 8;

    // [Info], [Weapons] 1 and [HUD] Main, then the models and animations, then the weapon
    // description (dropped unless it is a Weapon description).
    TroopDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescTroop; }
    // Four letters, case ignored: posture, health code, stance, move mode ("SYXX" 0x15000).
    int AnimTypeFromName(const std::string& name) const override;

    // Constants of the description interface that no caller gives a meaning.
    virtual float GetConstantA() const { return 2.0f; }
    virtual float GetConstantB() const { return 1.5f; }
    virtual float GetWalkSpeed() const { return walkSpeed_; }
    virtual float GetJogSpeed() const { return jogSpeed_; }
    virtual float GetRunSpeed() const { return runSpeed_; }
    // 1 StandOff, 2 CrouchOff, 3 ProneOff, any other posture the base eye offset.
    virtual Vertex3 GetPostureEyeOffset(int posture) const;

    int32_t GetAllowedPostures() const { return allowedPostures_; }
    bool Allows(int32_t postureBit) const { return (allowedPostures_ & postureBit) != 0; }
    const std::string& GetWeaponFile() const { return weaponFile_; }
    const std::string& GetMainHud() const { return mainHud_; }
    // Null when the weapon file is not a Weapon description.
    WeaponDesc* GetWeaponDesc() const { return weaponDesc_; }

private:
    WeaponDesc* FindWeapon(ActorContext& game) const;

    float walkSpeed_ = 0.012f;
    float jogSpeed_ = 0.018f;
    float runSpeed_ = 0.025f;
    std::string weaponFile_;
    std::string mainHud_;
    WeaponDesc* weaponDesc_ = nullptr;  // shared through the description cache
    Vertex3 proneOffset_{0.0f, 0.0f, 1.5f};
    Vertex3 crouchOffset_{0.0f, 0.0f, 3.5f};
    Vertex3 standOffset_{0.0f, 0.0f, 5.25f};
    int32_t allowedPostures_ = kAllowStand;
};
