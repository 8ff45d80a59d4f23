#pragma once
// Commands from the AI library to the game (and the few that the library keeps to itself). The
// game's ReceiveMessage callback takes ownership of each and turns it into a timed event.
#include <cstdint>
#include <memory>
#include <string>

#include "core/CAIMessage.h"
#include "core/Location4D.h"
#include "core/Vertex3.h"
#include "core/Vertex4.h"
#include "core/WaitEvent.h"

// Go to a point with a move code (the character's move mode, 7 = stop).
class CAIMoveCmd : public CAICommandOf<NPC_MOVE_CMD> {
public:
    CAIMoveCmd(uint32_t time, int32_t npcId, const Vertex3& destination, int32_t moveCode)
        : CAICommandOf(time, npcId), m_destination(destination), m_moveCode(moveCode) {}
    const Vertex3& GetDestination() const { return m_destination; }
    int32_t GetMoveCode() const { return m_moveCode; }

private:
    Vertex3 m_destination;
    int32_t m_moveCode;
};

class CAIShootCmd : public CAICommandOf<NPC_SHOOT_CMD> {
public:
    CAIShootCmd(uint32_t time, int32_t npcId, int32_t targetId)
        : CAICommandOf(time, npcId), m_targetId(targetId) {}
    int32_t GetTargetID() const { return m_targetId; }

private:
    int32_t m_targetId;
};

// Stance: NPC_STANCE_STAND, _KNEEL, _PRONE or _FLYING.
class CAIStanceCmd : public CAICommandOf<NPC_STANCE_CMD> {
public:
    CAIStanceCmd(uint32_t time, int32_t npcId, int32_t stance)
        : CAICommandOf(time, npcId), m_stance(stance) {}
    int32_t GetStance() const { return m_stance; }

private:
    int32_t m_stance;
};

// Kept inside the AI library: formation 1 to 6, 0 breaks formation.
class CAIFormationCmd : public CAICommandOf<NPC_FORMATION_CMD> {
public:
    CAIFormationCmd(uint32_t time, int32_t npcId, int32_t formation)
        : CAICommandOf(time, npcId), m_formation(formation) {}
    int32_t GetFormation() const { return m_formation; }

private:
    int32_t m_formation;
};

// The game takes no action on it.
class CAIFollowCmd : public CAICommandOf<NPC_FOLLOW_CMD> {
public:
    CAIFollowCmd(uint32_t time, int32_t npcId, const Vertex3& direction, int32_t moveCode)
        : CAICommandOf(time, npcId), m_direction(direction), m_moveCode(moveCode) {}
    const Vertex3& GetDirection() const { return m_direction; }
    int32_t GetMoveCode() const { return m_moveCode; }

private:
    Vertex3 m_direction;
    int32_t m_moveCode;
};

// The NPC of the command rallies the other one.
class CAIRallyCmd : public CAICommandOf<NPC_RALLY_CMD> {
public:
    CAIRallyCmd(uint32_t time, int32_t npcId, int32_t ralliedId)
        : CAICommandOf(time, npcId), m_ralliedId(ralliedId) {}
    int32_t GetRalliedID() const { return m_ralliedId; }

private:
    int32_t m_ralliedId;
};

class CAIRepairCmd : public CAICommandOf<NPC_REPAIR_CMD> {
public:
    CAIRepairCmd(uint32_t time, int32_t npcId, int32_t targetId)
        : CAICommandOf(time, npcId), m_targetId(targetId) {}
    int32_t GetTargetID() const { return m_targetId; }

private:
    int32_t m_targetId;
};

// Asks the game to call a function of the AI library on its game thread at the fire time. The
// callback receives (argument, fire time) and frees its argument.
class CAICallbackRequest : public CAIMessageOf<NPC_REQUEST_CALLBACK> {
public:
    using Callback = void (*)(void* argument, uint32_t fireTime);

    CAICallbackRequest(uint32_t time, uint32_t fireTime, Callback callback, void* argument)
        : CAIMessageOf(time), m_fireTime(fireTime), m_argument(argument), m_callback(callback) {}
    uint32_t GetFireTime() const { return m_fireTime; }
    void* GetArgument() const { return m_argument; }
    Callback GetCallback() const { return m_callback; }

private:
    uint32_t m_fireTime;
    void* m_argument;
    Callback m_callback;
};

// Kept inside the AI library: one NPC calls another to a point.
class CAICallCmd : public CAICommandOf<NPC_CALL_CMD> {
public:
    CAICallCmd(uint32_t time, int32_t calledId, int32_t callerId, const Vertex3& point,
               int32_t callType)
        : CAICommandOf(time, calledId),
          m_callType(callType),
          m_callerId(callerId),
          m_point(point) {}
    int32_t GetCallType() const { return m_callType; }
    int32_t GetCallerID() const { return m_callerId; }
    const Vertex3& GetVertex() const { return m_point; }

private:
    int32_t m_callType;
    int32_t m_callerId;
    Vertex3 m_point;
};

// Adds an object to the level. The NPC id is the AI library's provisional id; it comes back as
// the old id of the NPC_CREATE message.
class CAICreateCmd : public CAICommandOf<NPC_CREATE_CMD> {
public:
    // Control flags.
    static constexpr int32_t kAIControlled = 16;
    static constexpr int32_t kPlayerControlled = 64;

    CAICreateCmd(uint32_t time, int32_t npcId, std::string typeName, const Location4D& location,
                 int32_t stance, int32_t controlFlags, std::string callSign, int32_t team,
                 int32_t squad, std::string teamName, std::string squadName, int32_t targetId)
        : CAICommandOf(time, npcId),
          m_location(location),
          m_typeName(std::move(typeName)),
          m_stance(stance),
          m_callSign(std::move(callSign)),
          m_controlFlags(controlFlags),
          m_team(team),
          m_squad(squad),
          m_teamName(std::move(teamName)),
          m_squadName(std::move(squadName)),
          m_targetId(targetId) {}

    const Location4D& GetLocation() const { return m_location; }
    const std::string& GetTypeName() const { return m_typeName; }
    int32_t GetStance() const { return m_stance; }
    // The character's roster name.
    const std::string& GetCallSign() const { return m_callSign; }
    int32_t GetControlFlags() const { return m_controlFlags; }
    int32_t GetTeam() const { return m_team; }
    int32_t GetSquad() const { return m_squad; }
    const std::string& GetTeamName() const { return m_teamName; }
    const std::string& GetSquadName() const { return m_squadName; }
    int32_t GetTargetID() const { return m_targetId; }

private:
    Location4D m_location;
    std::string m_typeName;
    int32_t m_stance;
    std::string m_callSign;
    int32_t m_controlFlags;
    int32_t m_team;
    int32_t m_squad;
    std::string m_teamName;
    std::string m_squadName;
    int32_t m_targetId;
};

// Kept inside the AI library: the goal and task kind an NPC takes up.
class CAIGoalTaskCmd : public CAICommandOf<NPC_GOALTASK_CMD> {
public:
    CAIGoalTaskCmd(uint32_t time, int32_t npcId, int32_t goal, int32_t task)
        : CAICommandOf(time, npcId), m_goal(goal), m_task(task) {}
    int32_t GetGoal() const { return m_goal; }
    int32_t GetTask() const { return m_task; }

private:
    int32_t m_goal;
    int32_t m_task;
};

// Text to show or speak and sounds to play. Colour (0, 0, 0, -1) stands for the message
// element's own colour, duration -1 for the default message time.
class CAITalkCmd : public CAIMessageOf<NPC_TALK_CMD> {
public:
    explicit CAITalkCmd(uint32_t time, std::string text = {}, std::string altText = {},
                        std::string firstSound = {}, std::string secondSound = {}, float red = 0.0f,
                        float green = 0.0f, float blue = 0.0f, float alpha = 1.0f,
                        int32_t duration = -1)
        : CAIMessageOf(time),
          m_text(std::move(text)),
          m_altText(std::move(altText)),
          m_colour(red, green, blue, alpha),
          m_duration(duration),
          m_firstSound(std::move(firstSound)),
          m_secondSound(std::move(secondSound)) {}

    // Shown on the HUD.
    const std::string& GetText() const { return m_text; }
    // Spoken by text-to-speech instead of the text when not empty.
    const std::string& GetAltText() const { return m_altText; }
    const Vertex4& GetColour() const { return m_colour; }
    int32_t GetDuration() const { return m_duration; }
    const std::string& GetFirstSound() const { return m_firstSound; }
    const std::string& GetSecondSound() const { return m_secondSound; }

private:
    std::string m_text;
    std::string m_altText;
    Vertex4 m_colour;
    int32_t m_duration;
    std::string m_firstSound;
    std::string m_secondSound;
};

// Lets the game apply its queued nav-node deletions; the game sets the event afterwards. The
// event is shared so that it outlives whichever side lets go of it first.
class CAIDeleteNodesCmd : public CAICommandOf<NPC_DELETE_NODES_CMD> {
public:
    CAIDeleteNodesCmd(uint32_t time, std::shared_ptr<WaitEvent> waitEvent)
        : CAICommandOf(time, 0), m_waitEvent(std::move(waitEvent)) {}
    const std::shared_ptr<WaitEvent>& GetWaitEvent() const { return m_waitEvent; }

private:
    std::shared_ptr<WaitEvent> m_waitEvent;
};

// A fatal error of the AI library: the game shows the text and ends the run.
class CAIAbortGameCmd : public CAIMessageOf<NPC_ABORT_GAME> {
public:
    CAIAbortGameCmd(uint32_t time, std::string text)
        : CAIMessageOf(time), m_text(std::move(text)) {}
    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};
