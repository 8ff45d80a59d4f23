#pragma once
// Messages from the game to the AI library (and the few kinds that only the AI library builds
// in the same form). The library's ReceiveMessage takes ownership of each.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CAIMessage.h"
#include "core/CharacterState.h"
#include "core/GameObjInfo.h"
#include "core/Vertex3.h"
#include "core/VoiceWord.h"

// A viewer started or stopped seeing a target.
class CAIPlayerVisibleMsg : public CAIMessageOf<NPC_PLAYER_VISIBLE> {
public:
    CAIPlayerVisibleMsg(uint32_t time, bool visible, int32_t spotterId, int32_t spottedId)
        : CAIMessageOf(time), m_visible(visible), m_spotterId(spotterId), m_spottedId(spottedId) {}
    bool IsVisible() const { return m_visible; }
    int32_t GetSpotterID() const { return m_spotterId; }
    int32_t GetSpottedID() const { return m_spottedId; }

private:
    bool m_visible;
    int32_t m_spotterId;
    int32_t m_spottedId;
};

// The game sends none of the next four kinds; the AI library reads them in this form.
class CAIRoomChangedMsg : public CAIMessageOf<NPC_ROOM_CHANGED> {
public:
    CAIRoomChangedMsg(uint32_t time, int32_t npcId) : CAIMessageOf(time), m_npcId(npcId) {}
    int32_t GetNPCID() const { return m_npcId; }

private:
    int32_t m_npcId;
};

class CAIShotAtMsg : public CAIMessageOf<NPC_SHOT_AT> {
public:
    CAIShotAtMsg(uint32_t time, int32_t shotAtId, int32_t shooterId)
        : CAIMessageOf(time), m_shotAtId(shotAtId), m_shooterId(shooterId) {}
    int32_t GetShotAtID() const { return m_shotAtId; }
    int32_t GetShooterID() const { return m_shooterId; }

private:
    int32_t m_shotAtId;
    int32_t m_shooterId;
};

class CAISpottedMsg : public CAIMessageOf<NPC_SPOTTED> {
public:
    CAISpottedMsg(uint32_t time, int32_t npcId, int32_t spottedId)
        : CAIMessageOf(time), m_npcId(npcId), m_spottedId(spottedId) {}
    int32_t GetNPCID() const { return m_npcId; }
    int32_t GetSpottedID() const { return m_spottedId; }

private:
    int32_t m_npcId;
    int32_t m_spottedId;
};

class CAIObjectsDroppedMsg : public CAIMessageOf<NPC_OBJECTS_DROPPED> {
public:
    CAIObjectsDroppedMsg(uint32_t time, int32_t npcId) : CAIMessageOf(time), m_npcId(npcId) {}
    int32_t GetNPCID() const { return m_npcId; }

private:
    int32_t m_npcId;
};

// An NPC reached its goal (the AI library also builds one to ping its own NPCs).
class CAIArrivedMsg : public CAIMessageOf<NPC_ARRIVED> {
public:
    CAIArrivedMsg(uint32_t time, int32_t npcId, const Vertex3& point)
        : CAIMessageOf(time), m_npcId(npcId), m_point(point) {}
    int32_t GetNPCID() const { return m_npcId; }
    const Vertex3& GetVertex() const { return m_point; }

private:
    int32_t m_npcId;
    Vertex3 m_point;
};

// An NPC cannot go on towards its goal. Blocker 0 means none.
class CAIBlockedMsg : public CAIMessageOf<NPC_BLOCKED> {
public:
    CAIBlockedMsg(uint32_t time, int32_t blockedId, int32_t blockerId, const Vertex3& point)
        : CAIMessageOf(time), m_blockedId(blockedId), m_blockerId(blockerId), m_point(point) {}
    int32_t GetBlockedID() const { return m_blockedId; }
    int32_t GetBlockerID() const { return m_blockerId; }
    const Vertex3& GetVertex() const { return m_point; }

private:
    int32_t m_blockedId;
    int32_t m_blockerId;
    Vertex3 m_point;
};

// Same fields as NPC_BLOCKED; the blocker is the bumper. The game sends none.
class CAIBumpedMsg : public CAIBlockedMsg {
public:
    static constexpr int32_t kKind = NPC_BUMPED;
    CAIBumpedMsg(uint32_t time, int32_t bumpedId, int32_t bumperId, const Vertex3& point)
        : CAIBlockedMsg(time, bumpedId, bumperId, point) {}
    int32_t GetType() const override { return NPC_BUMPED; }
    int32_t GetBumpedID() const { return GetBlockedID(); }
    int32_t GetBumperID() const { return GetBlockerID(); }
};

// A character was killed or an object destroyed.
class CAIKilledMsg : public CAIMessageOf<NPC_KILLED> {
public:
    CAIKilledMsg(uint32_t time, int32_t npcId, int32_t killerId)
        : CAIMessageOf(time), m_npcId(npcId), m_killerId(killerId) {}
    int32_t GetNPCID() const { return m_npcId; }
    int32_t GetKillerID() const { return m_killerId; }

private:
    int32_t m_npcId;
    int32_t m_killerId;
};

class CAIDamagedMsg : public CAIMessageOf<NPC_DAMAGED> {
public:
    CAIDamagedMsg(uint32_t time, int32_t damagedId, int32_t amount, int32_t damageType,
                  int32_t inflictorId)
        : CAIMessageOf(time),
          m_damagedId(damagedId),
          m_amount(amount),
          m_damageType(damageType),
          m_inflictorId(inflictorId) {}
    int32_t GetDamagedID() const { return m_damagedId; }
    int32_t GetAmount() const { return m_amount; }
    int32_t GetDamageType() const { return m_damageType; }
    int32_t GetInflictorID() const { return m_inflictorId; }

private:
    int32_t m_damagedId;
    int32_t m_amount;
    int32_t m_damageType;
    int32_t m_inflictorId;
};

// The game added an object. Old id: the id the AI library gave it in its create command, 0 for
// an object the library did not ask for. The message owns the snapshot.
class CAICreateMsg : public CAIMessageOf<NPC_CREATE> {
public:
    CAICreateMsg(uint32_t time, int32_t oldId, int32_t newId, std::unique_ptr<GameObjInfo> info)
        : CAIMessageOf(time), m_oldId(oldId), m_newId(newId), m_info(std::move(info)) {}
    int32_t GetOldID() const { return m_oldId; }
    int32_t GetNewID() const { return m_newId; }
    // Stays owned by the message; may be null.
    const GameObjInfo* GetInfo() const { return m_info.get(); }

private:
    int32_t m_oldId;
    int32_t m_newId;
    std::unique_ptr<GameObjInfo> m_info;
};

// 50 nav-node deletions are waiting for the AI library's go-ahead.
class CAIDeleteNodesMsg : public CAIMessageOf<NPC_DELETE_NODES> {
public:
    using CAIMessageOf::CAIMessageOf;
};

// A message that names the level file; the name is cut to 255 characters.
template <AIMessageKind Kind>
class CAILevelNameMsg : public CAIMessageOf<Kind> {
public:
    static constexpr size_t kNameCapacity = 256;  // characters including the terminator

    CAILevelNameMsg(uint32_t time, const std::string& levelName)
        : CAIMessageOf<Kind>(time),
          m_levelName(levelName.substr(0, std::min(levelName.find('\0'), kNameCapacity - 1))) {}
    const char* GetLevelName() const { return m_levelName.c_str(); }

private:
    std::string m_levelName;
};

class CAIMissionStart : public CAILevelNameMsg<NPC_MISSION_START> {
public:
    using CAILevelNameMsg::CAILevelNameMsg;
};

class CAIMissionEndMsg : public CAILevelNameMsg<NPC_MISSION_END> {
public:
    using CAILevelNameMsg::CAILevelNameMsg;
};

class CAITimeToggleMsg : public CAIMessageOf<NPC_TIME_TOGGLE> {
public:
    CAITimeToggleMsg(uint32_t time, bool clockTicking)
        : CAIMessageOf(time), m_clockTicking(clockTicking) {}
    bool ClockTicking() const { return m_clockTicking; }

private:
    bool m_clockTicking;
};

// A hit broke an NPC's morale.
class CAIBrokenMsg : public CAIMessageOf<NPC_BROKEN> {
public:
    CAIBrokenMsg(uint32_t time, int32_t brokenId, int32_t breakerId)
        : CAIMessageOf(time), m_brokenId(brokenId), m_breakerId(breakerId) {}
    int32_t GetBrokenID() const { return m_brokenId; }
    int32_t GetBreakerID() const { return m_breakerId; }

private:
    int32_t m_brokenId;
    int32_t m_breakerId;
};

// An NPC's state, with the kind of status report (ST_RALLY).
class CAITroopStatusMsg : public CAIMessageOf<NPC_STATUS> {
public:
    CAITroopStatusMsg(uint32_t time, int32_t npcId, const CharacterState& state, int32_t statusType)
        : CAIMessageOf(time), m_npcId(npcId), m_state(state), m_statusType(statusType) {}
    int32_t GetNPCID() const { return m_npcId; }
    const CharacterState& GetCharacterState() const { return m_state; }
    int32_t GetStatusType() const { return m_statusType; }

private:
    int32_t m_npcId;
    CharacterState m_state;
    int32_t m_statusType;
};

// A phrase the speech recogniser heard from the player.
class CAIVoiceMessage : public CAIMessageOf<NPC_VOICE_MSG> {
public:
    CAIVoiceMessage(uint32_t time, std::vector<VoiceWord> words, bool uncertain, int32_t speakerId)
        : CAIMessageOf(time),
          m_words(std::move(words)),
          m_uncertain(uncertain),
          m_speakerId(speakerId) {}
    int32_t GetWordCount() const { return static_cast<int32_t>(m_words.size()); }
    // A copy of the i-th word; an index outside the phrase gives an empty word (no annotation).
    VoiceWord GetItem(int32_t index) const;
    bool IsUncertain() const { return m_uncertain; }
    int32_t GetSpeakerID() const { return m_speakerId; }

private:
    std::vector<VoiceWord> m_words;
    bool m_uncertain;
    int32_t m_speakerId;
};
