#pragma once
// Events that bring a world object into the game and take it out again.
#include <cstdint>
#include <memory>

#include "stream/Event.h"

class ActorContext;
class Level;
class Room;
class WorldObject;

// Called once the object of an AddObjectEvent is registered: (its new id, the argument, time).
using AddObjectCallback = void (*)(int32_t id, intptr_t argument, int32_t time);

// Brings an object into the game: registers it in its room, tells it it was added, announces
// it to the AI library (flags kAnnounce or kPlayer, or a non-zero target id), makes it the
// player (kPlayer) and schedules its removal when a removal time is set.
//
// The event owns its object until it runs; an event that never runs, or that runs after the
// level it was made for is gone, frees the object.
class AddObjectEvent : public Event {
public:
    // Flags of the event.
    static constexpr int32_t kAnnounce = 0x10;  // an NPC the AI library controls
    static constexpr int32_t kPlayer = 0x40;    // the object becomes the player
    static constexpr int32_t kNoRemoval = -1;

    // `levelSerial` is the serial of the level that owns the room (Level::GetSerial).
    AddObjectEvent(std::unique_ptr<WorldObject> object, Room* room, int32_t flags,
                   uint64_t levelSerial);
    // For the current level of the game: the room with the index, the level's serial. Null (and
    // the object freed) when there is no level or no such room.
    static std::unique_ptr<AddObjectEvent> ForCurrentLevel(ActorContext& game,
                                                           std::unique_ptr<WorldObject> object,
                                                           int32_t roomIndex, int32_t flags);
    // Frees the object when the event never ran or could not add it.
    ~AddObjectEvent() override;

    void Execute() override;

    void SetCallback(AddObjectCallback callback, intptr_t argument) {
        callback_ = callback;
        argument_ = argument;
    }
    // The id by which the AI library knew the object before (the old id of NPC_CREATE).
    void SetOldId(int32_t oldId) { oldId_ = oldId; }
    // The object is the first character the AI library asked for: it is registered under
    // ObjectRegistry::kFirstCreatedId.
    void SetFirstCreated() { firstCreated_ = true; }
    // Game time at which a RemoveObjectEvent takes the object out again; kNoRemoval for none.
    void SetRemovalTime(int32_t time) { removalTime_ = time; }

    // The object while the event still holds it (before it ran).
    WorldObject* GetObject() const { return object_.get(); }
    Room* GetRoom() const { return room_; }
    int32_t GetFlags() const { return flags_; }
    intptr_t GetArgument() const { return argument_; }
    int32_t GetOldId() const { return oldId_; }
    int32_t GetRemovalTime() const { return removalTime_; }

private:
    void Add(ActorContext& game, int32_t time);
    void Announce(ActorContext& game, WorldObject& object, int32_t id, int32_t time) const;
    void MakePlayer(ActorContext& game, WorldObject& object) const;

    std::unique_ptr<WorldObject> object_;
    Room* room_;
    int32_t flags_;
    AddObjectCallback callback_ = nullptr;
    intptr_t argument_ = 0;
    int32_t oldId_ = 0;
    int32_t removalTime_ = kNoRemoval;
    bool firstCreated_ = false;
    uint64_t levelSerial_;
};

// Takes the object of an id out of the game while it is still registered (type 40; not
// written into recordings, it has no block form). A laser bolt whose description asks for it
// leaves its impact first.
class RemoveObjectEvent : public Event {
public:
    static constexpr int kType = 40;

    explicit RemoveObjectEvent(int32_t id) : id_(id) {}

    int GetType() const override { return kType; }
    void Execute() override;

    int32_t GetObjectId() const { return id_; }

private:
    int32_t id_;
};
