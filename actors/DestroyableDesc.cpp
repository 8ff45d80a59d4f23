/*
 * Reads hit points and corpse flag, then calls Load from this constructor, where virtual calls
 * already reach AnimTypeFromName below.
 */
#include "actors/DestroyableDesc.h"

#include "core/fwini.h"
#include "world/AnimationCode.h"

DestroyableDesc::DestroyableDesc(const fwini& ini, ActorContext& game) : AnimObjDesc(ini, game) {
    hits_ = ini.GetFloat("Info", "Hits", 20.0f);
    corpse_ = ini.GetBool("Info", "Corpse", false);
    Load(ini, game);
}

int DestroyableDesc::AnimTypeFromName(const std::string& name) const {
    return NumericAnimCode(name);
}
