#pragma once
// Description of a door: how near an opener must come, how long it rests open, how a closed
// door hides the far room, and its open/closed/opening/closing animations.
#include <cstdint>

#include "actors/AnimObjDesc.h"

class DoorDesc : public AnimObjDesc {
public:
    // [Info] Range (5.0), Rest (0.5 s, kept in ms) and DoorType (1), then the models.
    DoorDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescDoor; }
    // "Open" (up to 5 characters) 1, longer "Opening" 3, "Closed" 2, "Closing" 4; else 0.
    int AnimTypeFromName(const std::string& name) const override;

    int32_t GetRestTime() const { return restTime_; }
    // Opening distance added to the opener's radius.
    float GetRange() const { return range_; }
    int32_t GetDoorType() const { return doorType_; }

private:
    int32_t restTime_ = 500;
    float range_ = 5.0f;
    int32_t doorType_ = 1;
};
