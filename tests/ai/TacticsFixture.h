#pragma once
// The movement behaviours driven on the test thread against the fake game host: fixed game time,
// ZelAI's random state and every NPC's seed set by the test, small nav nets from the builder, an
// NPC helper that also gives the game an object for its snapshots, a recorder of the commands,
// callbacks, pings, placements, deletions and snapshots a behaviour made, and the invariants every
// behaviour keeps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/tactics/TacticsAI.h"
#include "core/CAICommands.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

class TacticsFixture {
public:
    static constexpr uint32_t kNow = 100000;

    TacticsFixture();
    ~TacticsFixture();

    ZelAI& AI() { return *m_bound.ai; }
    FakeGameHost& Host() { return m_bound.host; }
    NavNet& Net() { return m_net; }
    CommandAI& Command();
    TacticsAI& Tactics();
    ControlAI& Control() { return AI().GetControlAI(); }
    CollectingTraceSink& Trace() { return *m_trace; }

    // Nodes along x from start, spacing apart, each linked to the next (nets of these tests keep
    // clear of the origin, which a move must never head for).
    std::vector<NavNode*> Line(int32_t room, const Vertex3& start, int count, float spacing);

    // A live, fit NPC (NpcBuilder) with seed 0, known to the game at its place (stance 1,
    // stopped), so that snapshots and pings find it.
    NPCPlayer& AddNPC(int32_t id, uint8_t team, int32_t room, const Vertex3& loc,
                      uint8_t squad = 1);
    // Gives the NPC weapon 1 of that range as its current weapon.
    void GiveWeapon(NPCPlayer& npc, int32_t range);
    // An enemy the NPC's team has spotted.
    NPCPlayer& AddEnemy(int32_t id, int32_t room, const Vertex3& loc, uint8_t team = 100);
    // Moves the NPC and its game object.
    void Place(NPCPlayer& npc, int32_t room, const Vertex3& loc);
    // A goal of the type with a task of the kind for the NPC, made current.
    struct GoalTask {
        NPCGoal* goal;
        NPCTask* task;
    };
    GoalTask GiveTask(NPCPlayer& npc, int goalType, int taskKind, int32_t used = 0);
    // Another task under the NPC's current goal.
    NPCTask& AddTask(NPCPlayer& npc, int taskKind, int32_t used = 0);
    // Enemies of the NPC see every point the script says (default: none).
    void SeeWhere(std::function<bool(const Vertex3&)> seen);

    // ---- Recorder ----
    struct Move {
        int32_t npc;
        Vertex3 point;
        int32_t speed;
        uint32_t time;
    };
    std::vector<Move> Moves() const;
    std::vector<const CAIStanceCmd*> Stances() const;
    std::vector<const CAIShootCmd*> Shots() const;
    // Ping callbacks requested: fire time minus the game time, per NPC.
    std::vector<std::pair<int32_t, uint32_t>> PingCallbacks() const;
    // NPCs pinged at once (arrivals queued for Command AI); empties the queue.
    std::vector<int32_t> TakePings();
    // Calls queued for Command AI (left in the queue).
    int QueuedMessages() { return AI().GetMsgQueue().Size(); }
    // Forgets every command and queued message.
    void ClearRecord();

    // Checks what every behaviour keeps: every temporary node handed back, the slot-0 searcher's
    // mode and occupancy flag at 0, every snapshot deleted, no move to an unset or zero point,
    // stances and shots at now + 50, moves at now + 100, ping callbacks requested now.
    void ExpectInvariants(const std::string& where);

private:
    ScopedTrace m_trace;
    BoundAI m_bound;
    NavNet m_net;
    int32_t m_nextGoal = 500;
};
