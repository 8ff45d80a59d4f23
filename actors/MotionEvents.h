#pragma once
// Events that move the player's view and the world objects: the motion keys, the velocity and
// spin changes they and the characters post, the recorder's start snapshot and mouse look.
//
// Object ids name registered world objects; kViewLocationId names the game's view location
// (the location of the current player object). An event that names an object that is gone,
// or the view location while there is none, does nothing.
#include <cstdint>

#include "core/Location4D.h"
#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "stream/Event.h"

class ActorContext;
class MousePointer;
class WorldObject;

// The id that names the game's view location in events.
inline constexpr int32_t kViewLocationId = -1;

// The location an object id names at execution: the view location for kViewLocationId, else
// the location of the registered object; null when there is none.
Location4D* FindEventLocation(ActorContext& game, int32_t objectId);

// A motion key went down or up (real-time queue). Turns into the velocity or spin change of
// the player object on the game-time queue, at the game time that matches the key's time.
class MotionInputEvent : public Event {
public:
    enum Code : int32_t {
        kForward = 1,
        kBackward = 2,
        kTurnRight = 3,
        kTurnLeft = 4,
        kTurnUp = 5,
        kTurnDown = 6,
        kJump = 8,
        kStrafeLeft = 9,
        kStrafeRight = 10,
    };

    MotionInputEvent() = default;
    MotionInputEvent(int32_t motionCode, bool pressed)
        : motionCode_(motionCode), pressed_(pressed ? 1 : 0) {}

    void Execute() override;

    int32_t GetMotionCode() const { return motionCode_; }
    bool IsPressed() const { return pressed_ == 1; }
    void SetMotion(int32_t motionCode, bool pressed) {
        motionCode_ = motionCode;
        pressed_ = pressed ? 1 : 0;
    }

    // Turn and pitch rate of the keys, radians per ms.
    static constexpr float kKeyTurnRate = 3.14159265f * 0.0005f;

private:
    int32_t motionCode_ = 0;
    int32_t pressed_ = 0;
};

// Base of the events that change a vector of a location named by id (block form: id, x, y, z).
class ObjectVectorEvent : public Event {
public:
    int32_t GetObjectId() const { return objectId_; }
    const Vertex3& GetVector() const { return vector_; }
    void Write(std::ostream& out) const override;

protected:
    ObjectVectorEvent() = default;
    ObjectVectorEvent(int32_t objectId, const Vertex3& vector)
        : objectId_(objectId), vector_(vector) {}
    // Stream constructor: due time, id, vector.
    explicit ObjectVectorEvent(BlockReader& reader);

    int32_t objectId_ = 0;
    Vertex3 vector_;
};

// Base of the events that change a spin of a location named by id (block form: id, rate).
class ObjectRateEvent : public Event {
public:
    int32_t GetObjectId() const { return objectId_; }
    float GetRate() const { return rate_; }
    void Write(std::ostream& out) const override;

protected:
    ObjectRateEvent() = default;
    ObjectRateEvent(int32_t objectId, float rate) : objectId_(objectId), rate_(rate) {}
    // Stream constructor: due time, id, rate.
    explicit ObjectRateEvent(BlockReader& reader);

    int32_t objectId_ = 0;
    float rate_ = 0.0f;
};

// Driven velocity += vector; the object is updated 10 ms later (type 12, replayed).
class AddVelocityEvent : public ObjectVectorEvent {
public:
    static constexpr int kType = 12;
    static constexpr int32_t kUpdateDelay = 10;

    AddVelocityEvent() = default;
    AddVelocityEvent(int32_t objectId, const Vertex3& vector)
        : ObjectVectorEvent(objectId, vector) {}
    explicit AddVelocityEvent(BlockReader& reader) : ObjectVectorEvent(reader) {}

    int GetType() const override { return kType; }
    void Execute() override;
};

// Driven velocity = vector; the object is updated 250 ms later (type 57).
class SetVelocityEvent : public ObjectVectorEvent {
public:
    static constexpr int kType = 57;
    static constexpr int32_t kUpdateDelay = 250;

    SetVelocityEvent() = default;
    SetVelocityEvent(int32_t objectId, const Vertex3& vector)
        : ObjectVectorEvent(objectId, vector) {}
    explicit SetVelocityEvent(BlockReader& reader) : ObjectVectorEvent(reader) {}

    int GetType() const override { return kType; }
    void Execute() override;
};

// A recorded motion vector that does nothing when executed (type 11, replayed).
class InertMotionEvent : public ObjectVectorEvent {
public:
    static constexpr int kType = 11;

    InertMotionEvent(int32_t objectId, const Vertex3& vector)
        : ObjectVectorEvent(objectId, vector) {}
    explicit InertMotionEvent(BlockReader& reader) : ObjectVectorEvent(reader) {}

    int GetType() const override { return kType; }
};

// Spin about z += rate; the object is updated 250 ms later (type 13, replayed).
class AddTurnRateEvent : public ObjectRateEvent {
public:
    static constexpr int kType = 13;
    static constexpr int32_t kUpdateDelay = 250;

    AddTurnRateEvent() = default;
    AddTurnRateEvent(int32_t objectId, float rate) : ObjectRateEvent(objectId, rate) {}
    explicit AddTurnRateEvent(BlockReader& reader) : ObjectRateEvent(reader) {}

    int GetType() const override { return kType; }
    void Execute() override;
};

// Spin about the object's own x axis += rate; the object is updated 50 ms later (type 15,
// replayed).
class AddPitchRateEvent : public ObjectRateEvent {
public:
    static constexpr int kType = 15;
    static constexpr int32_t kUpdateDelay = 50;

    AddPitchRateEvent() = default;
    AddPitchRateEvent(int32_t objectId, float rate) : ObjectRateEvent(objectId, rate) {}
    explicit AddPitchRateEvent(BlockReader& reader) : ObjectRateEvent(reader) {}

    int GetType() const override { return kType; }
    void Execute() override;
};

// The view location at the start of a recording (type 16, replayed): restores the view
// location's placement when replayed.
class LocationSnapshotEvent : public Event {
public:
    static constexpr int kType = 16;

    LocationSnapshotEvent(int32_t objectId, const Location4D& image)
        : objectId_(objectId), image_(image) {}
    // Stream constructor: due time, id, the 108-byte location record.
    explicit LocationSnapshotEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    int32_t GetObjectId() const { return objectId_; }
    const Location4D& GetImage() const { return image_; }

private:
    int32_t objectId_;
    Location4D image_;
};

// Velocity = vector on an object, or on the view location when it holds none; a troop also
// walks (moving) or stops by the vector's length (type 32).
//
// Its block form is header, int32 object id, x, y, z (no due time). A block read back names no
// object and does nothing when executed: the object it named is gone with its run.
class SetObjectVelocityEvent : public Event {
public:
    static constexpr int kType = 32;

    // On the object, by its id: nothing once it is removed.
    SetObjectVelocityEvent(const WorldObject& object, const Vertex3& velocity);
    // On the view location (id kViewLocationId).
    explicit SetObjectVelocityEvent(const Vertex3& velocity)
        : objectId_(kViewLocationId), velocity_(velocity), onView_(true) {}
    // Stream constructor: id and velocity, no due time.
    explicit SetObjectVelocityEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    int32_t GetObjectId() const { return objectId_; }
    const Vertex3& GetVelocity() const { return velocity_; }
    bool IsOnView() const { return onView_; }
    bool IsReadBack() const { return readBack_; }

private:
    int32_t objectId_ = 0;
    Vertex3 velocity_;
    bool onView_ = false;
    bool readBack_ = false;
};

// A mouse movement in mouse-look mode: turns and pitches the view location by the MouseSpeed
// preference (a negative speed inverts the pitch, not the turn).
class MouseLookEvent : public Event {
public:
    // The pointer that reported the movement is not kept: the turn needs only the delta.
    MouseLookEvent(MousePointer* /*pointer*/, const Vertex2& delta) : delta_(delta) {}
    void Execute() override;

    const Vertex2& GetDelta() const { return delta_; }

private:
    Vertex2 delta_;
};
