// Movement behaviours on the fake game host: CreateMoveCmds for 500 NPCs of mixed task kinds
// spread over three rooms of 12 x 12 nodes joined by portals, enemies in every room.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MessageQueue.h"
#include "ai/frame/NPCKinds.h"
#include "ai/tactics/TacticsAI.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

constexpr int kNPCs = 500;
constexpr int kRooms = 3;
constexpr int kSide = 12;
constexpr float kSpacing = 8.0f;

// NPC i gets kind i % 10, so the 500 NPCs make 50 of each. Teams alternate with i too, so while
// this list's length is even a kind stays on one team: index 0 goes only to team 50.
constexpr std::array kKinds = {
    NPC_TASK_SHOOTCOVER, NPC_TASK_MOVECOVER,   NPC_TASK_RUNAWAY, NPC_TASK_AVOID,
    NPC_TASK_PATROL,     NPC_TASK_MOVERUN,     NPC_TASK_HITRUN,  NPC_TASK_CIRCLESTRAFE,
    NPC_TASK_MOVECRAWL,  NPC_TASK_MOVESTEALTH,
};

// Borrowed pointers: the owners are handed over in the MovesRun constructor, so these NPCs, goals
// and tasks must stay alive as long as rounds are run.
struct Order {
    NPCPlayer* npc;
    NPCGoal* goal;
    NPCTask* task;
};

// The constructor builds the world once and Round repeats the same 500 calls on it. Apart from
// m_dwTime, what a call changes in an NPC carries over into the next round.
class MovesRun {
public:
    MovesRun() : bound(TestFiles{{"AI.rsp", kMinimalResponses}}, 100000), net(bound.host) {
        AITrace::SetSink(nullptr);  // as in the release build
        bound.ai->SetRandomState(1);
        // Three rooms side by side; room r's east edge meets room r+1's west edge.
        std::vector<std::vector<NavNode*>> grids;
        for (int r = 0; r < kRooms; ++r) {
            grids.push_back(net.Grid(r + 1, kSide, kSide, kSpacing, true));
        }
        for (int r = 0; r + 1 < kRooms; ++r) {
            for (int y : {3, 8}) {
                // For y = 3 this is (89, 24), one unit past the east column, and both portals of a
                // pair get this same point. Index r of grids holds room r + 1, so east links to
                // cell 47 of its room and west to cell 36, the start of that row, in the next
                // room.
                const Vertex3 at(kSpacing * (kSide - 1) + 1.0f, kSpacing * static_cast<float>(y),
                                 0);
                PortalNavNode* east = net.AddPortal(r + 1, at);
                PortalNavNode* west = net.AddPortal(r + 2, at);
                net.Link(east,
                         grids[static_cast<size_t>(r)][static_cast<size_t>(y * kSide + kSide - 1)]);
                net.Link(west, grids[static_cast<size_t>(r + 1)][static_cast<size_t>(y * kSide)]);
                NavNet::Pair(east, west);
            }
        }
        ZelAI& ai = *bound.ai;
        // Neither cast is checked at run time, so the AI must really hold these command and
        // tactics types.
        CommandAI& command = static_cast<CommandAI&>(*ai.GetCommandSide());
        tactics = &static_cast<TacticsAI&>(command.Tactics());
        int32_t goalId = 500;
        for (int i = 0; i < kNPCs; ++i) {
            const int32_t room = 1 + i % kRooms;
            // 7 shares no factor with 144, so cells repeat only after 144 NPCs. As 144 is also a
            // multiple of 3, NPC 144 stands on NPC 0's point in the same room.
            const int cell = (i * 7) % (kSide * kSide);
            const Vertex3 loc(kSpacing * static_cast<float>(cell % kSide),
                              kSpacing * static_cast<float>(cell / kSide), 0.0f);
            const auto team = static_cast<uint8_t>(i % 2 == 0 ? 50 : 100);
            NPCPlayer* npc =
                &NpcBuilder(1001 + i).Team(team).Room(room).At(loc).AddTo(ai.GetNPCMap());
            npc->m_ucSquadID = static_cast<uint8_t>(1 + i / 5);
            npc->m_usSeed = static_cast<uint16_t>(i);
            npc->m_dwState |= NPC_SEEN_STATE;
            auto weapon = std::make_unique<NPCWeapon>();
            weapon->m_iID = 1;
            weapon->m_iRange = 60;
            npc->m_weaponList.Add(std::move(weapon));
            npc->m_iWeapon = 1;
            FakeGameHost::Object object;
            object.room = room;
            object.position = loc;
            bound.host.SetObject(npc->m_iID, object);

            auto goal = std::make_unique<NPCGoal>();
            goal->m_iID = goalId++;
            goal->m_ucType = NPC_GOAL_DEFEND;
            NPCGoal* goalRaw = goal.get();
            ai.GetGoals().Add(std::move(goal));
            const int kind = kKinds[static_cast<size_t>(i) % kKinds.size()];
            npc->m_iGoal = goalRaw->m_iID;
            npc->m_iTask = kind;
            auto task =
                std::make_unique<NPCTask>(static_cast<uint32_t>(kind), goalRaw->m_iID, 0, 32);
            NPCTask* taskRaw = task.get();
            npc->m_taskList.Add(task);
            auto objective = std::make_unique<NPCTask>(NPC_TASK_OBJECTIVES, goalRaw->m_iID, 2, 32);
            // NPC 7, in room 2, gets 8 * (35 % 12) = 88, 8 * (21 % 12) = 72 and room 3. Arg 18 is
            // the room after the NPC's own, and room 3 wraps to 1.
            objective->SetArg(0, static_cast<int32_t>(kSpacing) * ((i * 5) % kSide));
            objective->SetArg(1, static_cast<int32_t>(kSpacing) * ((i * 3) % kSide));
            objective->SetArg(18, 1 + (i + 1) % kRooms);
            npc->m_taskList.Add(objective);
            orders.push_back({npc, goalRaw, taskRaw});
        }
        // Enemies see every other point.
        bound.host.SetVisibility([](int32_t, int32_t, const Vertex3& p, int32_t, uint32_t) {
            // On the grid this makes a checkerboard: (8, 8) gives 16 / 8 = 2 and is seen, (8, 0)
            // gives 1 and is not.
            return (static_cast<int>(p.x + p.y) / 8) % 2 == 0;
        });
    }

    void Round() {
        for (const Order& o : orders) {
            o.npc->m_dwTime = 0;
            tactics->CreateMoveCmds(*o.npc, *o.goal, *o.task);
        }
        // Keeps commands and messages from piling up over the rounds; this clearing is part of the
        // measured time.
        bound.host.ClearCommands();
        bound.ai->GetMsgQueue().Clear();
    }

    // Must stay declared before net: members are built in this order, and net is made from
    // bound.host.
    BoundAI bound;
    NavNet net;
    TacticsAI* tactics = nullptr;
    std::vector<Order> orders;
};

void BM_CreateMoveCmds500(benchmark::State& state) {
    MovesRun run;
    for (auto _ : state) {
        run.Round();
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(kNPCs) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateMoveCmds500)->Unit(benchmark::kMillisecond);

}  // namespace
