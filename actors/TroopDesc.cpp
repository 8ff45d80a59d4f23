/*
 * Builds a character description from its ini file and answers animation and posture lookups from
 * it. The constructor reads the plain values, loads the models and animations, and resolves the
 * weapon last, because FindWeapon depends on weaponFile_ being set.
 */
#include "actors/TroopDesc.h"

#include "actors/ActorContext.h"
#include "actors/WeaponDesc.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "world/AnimationCode.h"

TroopDesc::TroopDesc(const fwini& ini, ActorContext& game) : AnimObjDesc(ini, game) {
    walkSpeed_ = ini.GetFloat("Info", "WalkSpeed", 0.012f);
    jogSpeed_ = ini.GetFloat("Info", "JogSpeed", 0.018f);
    runSpeed_ = ini.GetFloat("Info", "RunSpeed", 0.025f);
    proneOffset_ = ini.GetVertex3("Info", "ProneOff", Vertex3(0.0f, 0.0f, 1.5f));
    crouchOffset_ = ini.GetVertex3("Info", "CrouchOff", Vertex3(0.0f, 0.0f, 3.5f));
    standOffset_ = ini.GetVertex3("Info", "StandOff", Vertex3(0.0f, 0.0f, 5.25f));
    ini.GetString("Weapons", "1", weaponFile_, "VXAn17.rof");
    ini.GetString("HUD", "Main", mainHud_, "Main.rsc");
    // Each bit is added to the initial kAllowStand: all defaults give 15, and a file that only
    // turns Kneel off gives 1 + 4 + 8 = 13.
    if (ini.GetBool("Info", "Kneel", true))
        allowedPostures_ |= kAllowKneel;
    if (ini.GetBool("Info", "Prone", true))
        allowedPostures_ |= kAllowProne;
    if (ini.GetBool("Info", "Fly", true))
        allowedPostures_ |= kAllowFly;
    Load(ini, game);
    weaponDesc_ = FindWeapon(game);
}

WeaponDesc* TroopDesc::FindWeapon(ActorContext& game) const {
    ObjDesc* weapon = nullptr;
    // A missing file is recognised by its exact message, so rewording that error would turn an
    // unarmed character into a failed load.
    try {
        weapon = game.Assets().GetDescription(weaponFile_);
    } catch (const ZelError& error) {
        // A weapon file that does not exist leaves the character unarmed; a broken one is an
        // error of its own.
        if (error.Message() != "Can't open file for input: " + DescriptionFileName(weaponFile_))
            throw;
    }
    // This type check is what makes the static_cast below valid.
    if (weapon == nullptr || weapon->GetType() != kDescWeapon)
        return nullptr;
    return static_cast<WeaponDesc*>(weapon);
}

int TroopDesc::AnimTypeFromName(const std::string& name) const {
    return TroopAnimCode(name);
}

Vertex3 TroopDesc::GetPostureEyeOffset(int posture) const {
    switch (posture) {
        case 1:
            return standOffset_;
        case 2:
            return crouchOffset_;
        case 3:
            return proneOffset_;
        default:
            return GetEyeOffset();
    }
}
