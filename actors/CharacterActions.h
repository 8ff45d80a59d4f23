#pragma once
// The timed actions on characters: the AI's move, shoot, stance and rally commands, and the
// follow-ups that the actions schedule themselves (end of fire, arrival, end of a hit
// animation). All run on the game thread from the game-time queue; t below is the due time.
//
// Events that act on a character remember its id and do nothing once the character is gone.
#include <cstdint>

#include "core/Matrix.h"
#include "core/Vertex3.h"
#include "stream/Event.h"

class Character;
class ActorContext;
class WorldObject;

// Base of the events that act on one character: remembers the character's id.
class CharacterEvent : public Event {
public:
    int32_t GetCharacterId() const { return characterId_; }
    // True for an event read back from a recording: the id names a character of another run.
    bool IsReadBack() const { return readBack_; }

protected:
    explicit CharacterEvent(const Character& character);
    // Stream form: the character id only; such an event names no live character.
    explicit CharacterEvent(BlockReader& reader);
    // The registered character of the remembered id, else null (always null when read back).
    Character* LiveCharacter() const;
    // Header, due time and character id.
    void WriteHead(std::ostream& out) const;

private:
    int32_t characterId_ = -1;
    bool readBack_ = false;
};

// Sets the goal and the commanded move mode and starts steering; a firing character only
// stores the goal, a dead or dying one ignores the command.
class MoveCommandEvent : public CharacterEvent {
public:
    static constexpr int kType = 37;
    MoveCommandEvent(const Character& character, const Vertex3& goal, int32_t moveCode);
    explicit MoveCommandEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    const Vertex3& GetGoal() const { return goal_; }
    int32_t GetMoveCode() const { return moveCode_; }

private:
    Vertex3 goal_;
    int32_t moveCode_;
};

// Fires one bolt from the shooter towards the target's box centre, turns and stops the shooter
// and holds it in the firing stance for the fire animation.
class ShootCommandEvent : public Event {
public:
    ShootCommandEvent(int32_t shooterId, int32_t targetId)
        : shooterId_(shooterId), targetId_(targetId) {}
    void Execute() override;

    int32_t GetShooterId() const { return shooterId_; }
    int32_t GetTargetId() const { return targetId_; }

private:
    int32_t shooterId_;
    int32_t targetId_;
};

// Changes the posture when the troop description allows it; a moving character re-takes its
// move so that the speed follows the posture.
class StanceCommandEvent : public CharacterEvent {
public:
    static constexpr int kType = 34;
    StanceCommandEvent(const Character& character, int32_t posture);
    explicit StanceCommandEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    int32_t GetPosture() const { return posture_; }

private:
    int32_t posture_;
};

// Raises a broken comrade's morale by 50 (capped at its maximum) and tells the AI library.
class RallyEvent : public Event {
public:
    RallyEvent(int32_t rallyingId, int32_t ralliedId)
        : rallyingId_(rallyingId), ralliedId_(ralliedId) {}
    void Execute() override;

    int32_t GetRallyingId() const { return rallyingId_; }
    int32_t GetRalliedId() const { return ralliedId_; }

private:
    int32_t rallyingId_;
    int32_t ralliedId_;
};

// End of a firing animation: the stance goes back and the stored move is resumed.
class FireEndEvent : public CharacterEvent {
public:
    FireEndEvent(const Character& character, int32_t stance);
    void Execute() override;

    int32_t GetStance() const { return stance_; }

private:
    int32_t stance_;
};

// The expected arrival at the goal: re-posts the move when still 2 or more away, else stops
// the character and reports the goal once.
class ArriveEvent : public CharacterEvent {
public:
    explicit ArriveEvent(const Character& character);
    void Execute() override;
};

// End of a hit or death animation: the health code is derived again from health (a dying
// character given 3 ends dead).
class HitRecoveryEvent : public CharacterEvent {
public:
    static constexpr int kType = 41;
    HitRecoveryEvent(const Character& character, int32_t healthCode);
    explicit HitRecoveryEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    int32_t GetHealthCode() const { return healthCode_; }

private:
    int32_t healthCode_;
};

// Placement of a bolt leaving the origin along the unit direction: its y axis points backwards
// (-d), its x axis is (-d) x h with h = (0, 1, 0) for a shot upwards (d.z >= 0.86) and
// (0, 0, 1) otherwise, its z axis x axis x y axis; none of them normalised.
Matrix LaserBoltPlacement(const Vertex3& origin, const Vertex3& direction);

// Launches a laser bolt of the owner's bullet description from the origin along the direction
// (normalised in place) and posts its addition to the room at the time, with its removal after
// the description's lifetime.
void SpawnLaserBolt(ActorContext& game, const Vertex3& origin, int32_t roomNumber,
                    Vertex3& direction, int32_t time, WorldObject& owner);
