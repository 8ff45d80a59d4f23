#pragma once
// Description of a destroyable object: its hit points, whether it leaves a corpse, and models
// whose animations are numbered by decimal Type names.
#include "actors/AnimObjDesc.h"

class DestroyableDesc : public AnimObjDesc {
public:
    // [Info] Hits (20.0) and Corpse (no), then the models and animations.
    DestroyableDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescDestroyable; }
    int AnimTypeFromName(const std::string& name) const override;

    float GetHits() const { return hits_; }
    bool LeavesCorpse() const { return corpse_; }

private:
    bool corpse_ = false;
    float hits_ = 20.0f;
};
