/*
 * Reads a door's opening range, rest time and type, then loads its animations.
 */
#include "actors/DoorDesc.h"

#include "core/fwini.h"
#include "world/AnimationCode.h"

DoorDesc::DoorDesc(const fwini& ini, ActorContext& game) : AnimObjDesc(ini, game) {
    range_ = ini.GetFloat("Info", "Range", 5.0f);
    // Rest is in seconds: 0.5 becomes 500 ms.
    restTime_ = TruncToInt32(ini.GetFloat("Info", "Rest", 0.5f) * 1000.0f);
    doorType_ = ini.GetInt("Info", "DoorType", 1);
    Load(ini, game);
}

int DoorDesc::AnimTypeFromName(const std::string& name) const {
    return DoorAnimCode(name);
}
