#pragma once
// Base of every message between the game and the AI library, and the kind numbers.
//
// Messages are heap objects passed by pointer, never serialised. Ownership passes with the
// pointer: the receiver deletes a message through the virtual destructor once it is handled.
#include <cstdint>

// Kind numbers of every message and command; they are also the AI library's name-table indices.
enum AIMessageKind : int32_t {
    // Game to AI.
    NPC_PLAYER_VISIBLE = 1,
    NPC_ROOM_CHANGED = 2,
    NPC_SHOT_AT = 3,
    NPC_SPOTTED = 4,
    NPC_OBJECTS_DROPPED = 5,
    NPC_ARRIVED = 6,
    NPC_BLOCKED = 7,
    NPC_KILLED = 8,
    NPC_DAMAGED = 9,
    NPC_CREATE = 11,
    NPC_DELETE_NODES = 12,
    NPC_MISSION_START = 35,
    NPC_MISSION_END = 36,
    NPC_TIME_TOGGLE = 37,
    NPC_BROKEN = 38,
    NPC_STATUS = 39,
    NPC_BUMPED = 40,
    NPC_VOICE_MSG = 145,
    // AI to game (105, 141 and 144 stay inside the AI library).
    NPC_MOVE_CMD = 100,
    NPC_SHOOT_CMD = 103,
    NPC_STANCE_CMD = 104,
    NPC_FORMATION_CMD = 105,
    NPC_FOLLOW_CMD = 106,
    NPC_RALLY_CMD = 113,
    NPC_REPAIR_CMD = 117,
    NPC_REQUEST_CALLBACK = 120,
    NPC_CALL_CMD = 141,
    NPC_CREATE_CMD = 143,
    NPC_GOALTASK_CMD = 144,
    NPC_TALK_CMD = 146,
    NPC_DELETE_NODES_CMD = 147,
    NPC_ABORT_GAME = 200,
};

// Stance codes of NPC_STANCE_CMD (the character's posture).
enum AIStance : int32_t {
    NPC_STANCE_STAND = 1,
    NPC_STANCE_KNEEL = 2,
    NPC_STANCE_PRONE = 3,
    NPC_STANCE_FLYING = 4,
};

// Status kinds of NPC_STATUS.
enum AIStatusKind : int32_t {
    ST_RALLY = 1,
};

class CAIMessage {
public:
    explicit CAIMessage(uint32_t time) : m_time(time) {}
    virtual ~CAIMessage() = default;

    // The kind number (AIMessageKind).
    virtual int32_t GetType() const = 0;

    // Game-clock time in ms at which the message applies.
    uint32_t GetTime() const { return m_time; }
    void SetTime(uint32_t time) { m_time = time; }

protected:
    // Copying is for concrete messages only, never through the base.
    CAIMessage(const CAIMessage&) = default;
    CAIMessage& operator=(const CAIMessage&) = default;

private:
    uint32_t m_time;
};

// Base of the AI library's per-NPC commands.
class CAICommand : public CAIMessage {
public:
    // The priority word every command carries. All commands get the same value, so the order
    // list's highest-priority pick (OrderList::GetHighest) is the first command in the list.
    static constexpr int32_t kCommandPriority = 10;

    CAICommand(uint32_t time, int32_t npcId) : CAIMessage(time), m_npcId(npcId) {}

    int32_t GetNPCID() const { return m_npcId; }
    int32_t GetPriority() const { return m_priority; }

private:
    int32_t m_priority = kCommandPriority;
    int32_t m_npcId;
};

// A message class of one kind: GetType gives that kind, kKind names it for dispatch.
template <AIMessageKind Kind>
class CAIMessageOf : public CAIMessage {
public:
    static constexpr int32_t kKind = Kind;
    using CAIMessage::CAIMessage;
    int32_t GetType() const override { return Kind; }
};

// A per-NPC command class of one kind.
template <AIMessageKind Kind>
class CAICommandOf : public CAICommand {
public:
    static constexpr int32_t kKind = Kind;
    using CAICommand::CAICommand;
    int32_t GetType() const override { return Kind; }
};

// Whether the message is there and of the kind.
inline bool IsKind(const CAIMessage* message, int32_t kind) {
    return message != nullptr && message->GetType() == kind;
}
