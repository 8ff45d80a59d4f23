#pragma once
// The door in a portal, shared by the two links of the portal: it opens when someone comes
// near, stays open while they stay, and closes by itself a little after the last use. While it
// animates it is drawn and blocks moving boxes and segments at its pose in the portal.
//
// All door calls run on the game thread.
#include <cstdint>

#include "core/Matrix.h"
#include "level/PortalDoor.h"
#include "stream/Event.h"

class DoorDesc;
class Sound;

class DoorState : public PortalDoor {
public:
    // A closing door waits this long after Rest before it may close.
    static constexpr int32_t kCloseDelayMs = 550;

    DoorState(DoorDesc* description, int state, int flag);
    DoorState(const DoorState&) = delete;
    DoorState& operator=(const DoorState&) = delete;

    // Someone is near at game time t: a closed door starts opening (true). Every call counts
    // as a use.
    bool Open(EventContext& context, int32_t t) override;
    // Nobody is near: an open door unused for more than Rest + 550 ms starts closing (true).
    bool Close(EventContext& context, int32_t t) override;
    // Enters state s and plays its animation's sound for the player's room.
    void SetState(EventContext& context, int s) override;

    // Maps the coordinates of the room that holds `portal` into the door model's coordinates;
    // `flip` turns the door half about the portal's x axis. Identity without a model portal.
    Matrix GetPose(const Portal& portal, bool flip) const override;
    // Draws the door's model at its pose in the portal's room.
    void Draw(Renderer& renderer, const Matrix& camera, LightList* lights, const Portal& portal,
              bool flip) override;
    // The door's swept-box and segment tests at game time t; `pose` comes from GetPose.
    bool SweptBoxHit(int32_t t, const BBox& box, const Vertex3& move, float floorCosine,
                     CollisionHit* hit, const Matrix& pose) const override;
    bool SegmentHit(int32_t t, const Vertex3& from, const Vertex3& to, const Matrix& pose,
                    Vertex3* point, Vertex3* normal) const override;

    // Enters the link in the first free side slot; a third side is ignored.
    void AddSide(PortalLink* link) override;
    PortalLink* GetSide(int n) const override {
        return n == 0 ? sides_[0] : n == 1 ? sides_[1] : nullptr;
    }

    int32_t GetState() const override { return state_; }
    int32_t GetFlag() const override { return flag_; }
    int GetDoorType() const override;
    float GetRange() const override;
    int32_t GetAnimOrigin() const { return animOrigin_; }
    int32_t GetLastUse() const { return lastUse_; }
    DoorDesc* GetDescription() const { return description_; }
    Sound* GetCurrentSound() const { return currentSound_; }
    // The serial of the level whose rooms hold the door; its end events act only while that
    // level lives.
    void SetLevelSerial(uint64_t serial) override { levelSerial_ = serial; }
    uint64_t GetLevelSerial() const { return levelSerial_; }

private:
    void PostEnd(EventContext& context, int32_t t, int target);

    int32_t state_;
    int32_t flag_;
    int32_t animOrigin_ = 0;
    int32_t lastUse_ = 0;
    DoorDesc* description_;
    PortalLink* sides_[2] = {nullptr, nullptr};
    Sound* currentSound_ = nullptr;
    uint64_t levelSerial_ = 0;
};

// Ends an opening or closing: sets the door to its target state.
class DoorEndEvent : public Event {
public:
    DoorEndEvent(DoorState* door, int target, uint64_t levelSerial)
        : door_(door), target_(target), levelSerial_(levelSerial) {}
    void Execute() override;
    DoorState* GetDoor() const { return door_; }
    int GetTarget() const { return target_; }

private:
    DoorState* door_;
    int target_;
    uint64_t levelSerial_;
};
