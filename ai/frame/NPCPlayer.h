// The AI's record of one NPC or target object: mission settings, attributes reported by the game,
// team, goal and task, position and destination, current 3D path and room path, state bits.
// Every change to a record held by the NPCMap is made under the AI lock (NPCMap).
#pragma once
#include <cstdint>
#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include "ai/frame/RoomKnownMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/WeaponList.h"
#include "core/Vertex3.h"

class PortalNavNode;

// The library's value for "no position" in any component.
inline constexpr float kNoCoord = 1.0e8f;
inline constexpr Vertex3 kNoPosition{kNoCoord, kNoCoord, kNoCoord};
// True for a coordinate that holds the "no position" mark. A room-only point marks its y and z
// alone, so callers test the coordinate their answer can leave unset.
inline constexpr bool IsNoCoord(float value) {
    return value == kNoCoord;
}
// True for a point without a place on the floor plan (its x or its y marked).
inline bool IsNoPoint(const Vertex3& point) {
    return IsNoCoord(point.x) || IsNoCoord(point.y);
}
// A coordinate or size as the whole number a task argument or a command carries: cut toward zero.
inline int Trunc(float value) {
    return static_cast<int>(value);
}
// "No NPC" in answers that carry an NPC id; also the first provisional id.
inline constexpr int32_t kNoNPC = INT32_MIN;
// Unlimited weapon range.
inline constexpr int32_t kUnlimitedRange = 0x7fff;
// The class of the record of an object (a destroyable the game announced): no one to order.
inline constexpr uint8_t kObjectClassID = 20;
// Health at or below which an NPC is incapacitated.
inline constexpr int kIncapacitatedHealth = 31;

// State bits of NPCPlayer::m_dwState.
enum NPCStateBits : uint32_t {
    NPC_VISIBLE_STATE = 0x1,
    NPC_SEEN_STATE = 0x2,
    NPC_ENGAGED_STATE = 0x8,
    NPC_OVERWATCH_STATE = 0x10,
    NPC_ESCORTED_STATE = 0x40,
    NPC_WAITING_STATE = 0x80,
    NPC_ONSTATION_STATE = 0x100,
    NPC_LEADER_STATE = 0x200,
    NPC_DEAD_STATE = 0x800,
    NPC_BROKEN_STATE = 0x1000,
    NPC_PANIC_STATE = 0x2000,
    NPC_BERSERK_STATE = 0x4000,
    NPC_DODGED_STATE = 0x8000,
    NPC_OVERWATCH_MOVER = 0x10000,
    NPC_CAPTURED_STATE = 0x20000,
    NPC_DELAYED_STATE = 0x40000,
    NPC_MOVER_CUED_STATE = 0x80000,
    NPC_BOUNDING_STATE = 0x200000,
};

// Speed codes of move commands (the game's move modes).
enum NPCSpeed : int32_t {
    NPC_SPEED_MOVE = 4,
    NPC_SPEED_STOPPED = 7,
};

using PortalNodeList = std::list<PortalNavNode*>;

class NPCPlayer {
public:
    NPCPlayer() = default;
    ~NPCPlayer() = default;
    NPCPlayer(NPCPlayer&&) = default;
    NPCPlayer& operator=(NPCPlayer&&) = default;
    NPCPlayer(const NPCPlayer&) = delete;
    NPCPlayer& operator=(const NPCPlayer&) = delete;

    // Neither dead nor a reinforcement that has not entered yet.
    bool IsLive() const { return (m_dwState & (NPC_DEAD_STATE | NPC_DELAYED_STATE)) == 0; }
    bool IsFit() const { return m_ucHealth > kIncapacitatedHealth; }
    bool HasState(uint32_t bits) const { return (m_dwState & bits) != 0; }

    // Takes ownership of the array; the next vertex handed out is the first.
    void SetPath(std::unique_ptr<Vertex3[]> path, int32_t count);
    void ClearPath();
    // Next vertex not already under the NPC; null at the end or without a path.
    const Vertex3* GetNextPathVertex();
    const Vertex3* GetFirstPathVertex();

    void SetRoomPath(std::unique_ptr<PortalNodeList> path, int32_t count);
    void ClearRoomPath();
    PortalNavNode* GetRoomPathLast() const;
    // Drops the portal nodes of rooms already passed; the node of the current room or null.
    PortalNavNode* GetRoomPathNode();

    void Save(std::ostream& out) const;
    // Replaces the record only when its whole binary form was read (ZelError otherwise).
    void Load(std::istream& in);

    uint8_t m_ucAccuracy = 0;
    uint8_t m_ucReserved1 = 0;
    uint8_t m_ucReserved2 = 0;
    uint8_t m_ucStamina = 0;
    uint8_t m_ucHealth = 0;
    uint8_t m_ucMorale = 0;
    uint8_t m_ucObservation = 0;
    uint8_t m_ucRiskTaking = 0;
    uint8_t m_ucShields = 0;
    uint8_t m_ucReserved3 = 0;
    int32_t m_iWeaponRange = kUnlimitedRange;
    float m_rWidth = 0.0f;
    float m_rHeight = 0.0f;
    int32_t m_iID = 0;
    std::string m_strName;
    std::string m_strCallSign;
    std::string m_strNickName;
    std::string m_strSoundNick;
    std::string m_strRank;
    int32_t m_iTargetID = 0;
    uint16_t m_usSeed = 0;
    uint8_t m_ucControl = 0;
    uint8_t m_ucClassID = 0;
    std::string m_strObjType;
    uint8_t m_ucLevel = 0;
    int32_t m_iExperience = 0;
    uint8_t m_ucLeadership = 0;
    int32_t m_iShootTarget = 0;
    int32_t m_iOldGoal = 0;
    int32_t m_iGoal = 0;
    int32_t m_iTask = 0;
    int32_t m_iOrder = 0;
    int32_t m_iWeapon = 0;
    uint8_t m_ucTeamID = 0;
    std::string m_strTeamName;
    uint8_t m_ucSquadID = 0;
    std::string m_strSquadName;
    uint8_t m_ucFireTeamID = 0;
    TaskList m_taskList;
    RoomKnownMap m_roomKnown;
    WeaponList m_weaponList;
    int32_t m_lRoom = 0;
    Vertex3 m_vxLoc = kNoPosition;
    int32_t m_lLastRoom = 0;
    int32_t m_lNextRoom = 0;
    int32_t m_lCostRoom = 0;
    int32_t m_iRoomCost = 0;
    Vertex3 m_vxDest = kNoPosition;
    Vertex3 m_vxSavedDest = kNoPosition;
    Vertex3 m_vxLastLoc = kNoPosition;
    Vertex3 m_vxOldLoc = kNoPosition;
    Vertex3 m_vxNextNode = kNoPosition;
    Vertex3 m_vxBlocked = kNoPosition;
    Vertex3 m_vxLastArrive = kNoPosition;
    int32_t m_iRoomSteps = 0;
    int32_t m_iRoomStep = 0;
    std::unique_ptr<PortalNodeList> m_plRoomPath;
    int32_t m_iNumSteps = 0;
    int32_t m_iCurrent = 0;
    std::unique_ptr<Vertex3[]> m_pvxPath3D;
    Vertex3 m_vxHeading{0.0f, 0.0f, 0.0f};
    uint8_t m_ucReserved4 = 4;
    int32_t m_spSpeed = NPC_SPEED_STOPPED;
    int32_t m_iStance = 1;
    int32_t m_iReserved1 = 0;
    int32_t m_iReserved2 = 0;
    uint32_t m_dwTime = 0;
    uint32_t m_dwState = 0;
    int32_t m_iPathCost = 0;
};

// Civilians (classes 9 and 19) are neither shot at nor given fighting orders.
inline bool IsCivilian(const NPCPlayer& npc) {
    return npc.m_ucClassID == 9 || npc.m_ucClassID == 19;
}
