// How long the game thread's intake of a message (ControlAI::ReceiveMessage, which takes the AI
// lock) can be kept waiting while the AI thread runs path searches. The AI thread searches a
// 60 x 60 eight-neighbour grid corner to corner without pause, for an NPC and with the occupancy
// test on (so each search reads the NPC records); the game thread hands over a message every
// 100 microseconds and times each intake. Reports the longest intake, the 99th percentile and
// the median: with no search running (the floor), with the searches as they run now (the AI
// lock held only while a search copies what it reads of the records), with each search made
// inside a hold of the AI lock, as Command AI's handlers hold it from start to end (the AI
// thread's searcher lets go of it for the search), with the hold kept through the search, and
// with the search made inside a handler's walk of the nav nets (the AI lock and the game's nav
// lock held, as the cover, path and blocked-NPC searches of the handlers hold them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ai/frame/Astar.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/ZelAI.h"
#include "bench/SearchRig.h"
#include "core/CAIGameMessages.h"
#include "core/GameCallbackTable.h"
#include "core/NavNode.h"

namespace {

constexpr int kSide = 60;
constexpr float kSpacing = 10.0f;
constexpr int kRoom = 1;
constexpr int kNPCs = 40;

// The game's nav lock, as the game offers it through the callback table.
std::recursive_mutex g_navLock;
void LockNav(uintptr_t) {
    g_navLock.lock();
}
void UnlockNav(uintptr_t) {
    g_navLock.unlock();
}

// The searches' AI with the parts that take a message, a grid and NPCs along its top row.
class LockRig {
public:
    LockRig() {
        ZelAI& ai = m_rig.AI();
        GameCallbackTable table{};
        table.NavLock = LockNav;
        table.NavUnlock = UnlockNav;
        ai.Bind(0, table, GameCallbackTable::kEntryCount);
        ai.CreateNameTables();
        ai.BindParts();
        ai.GetAstar(ZelAI::kGameSlot).Bind(ZelAI::kGameSlot, ai);
        m_cells = m_rig.Grid(kSide, kSpacing, [](int, int) { return false; });
        for (int32_t id = 1; id <= kNPCs; ++id) {
            auto record = std::make_unique<NPCPlayer>();
            record->m_iID = id;
            record->m_ucTeamID = static_cast<uint8_t>(id % 2 == 0 ? 50 : 100);
            record->m_lRoom = kRoom;
            record->m_lLastRoom = kRoom;
            // Along the top row, off the searched diagonal.
            record->m_vxLoc = Vertex3(kSpacing * static_cast<float>(id), kSpacing * (kSide - 1), 0);
            record->m_ucHealth = 99;
            record->m_rWidth = 1.0f;
            record->m_rHeight = 2.0f;
            ai.GetNPCMap().Add(record);
        }
    }

    ZelAI& AI() { return m_rig.AI(); }
    NavNode* Node(int x, int y) { return m_cells[static_cast<size_t>(y * kSide + x)]; }

private:
    SearchRig m_rig;
    std::vector<NavNode*> m_cells;
};

double Percentile(std::vector<double>& samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

void BM_GameIntakeWhileAISearches(benchmark::State& state) {
    static LockRig rig;
    ZelAI& ai = rig.AI();
    const bool searching = state.range(0) != 0;
    // 2: inside a hold, on the AI thread's searcher, which lets go for the search; 3: inside a
    // hold on a searcher that keeps it (the game thread's), as every search inside a hold did
    // before; 4: inside a hold and a walk of the nav nets, on the AI thread's searcher. The
    // intake here runs no search of its own.
    const bool insideHandlerHold = state.range(0) >= 2;
    const bool insideNavWalk = state.range(0) == 4;
    const int slot = state.range(0) == 3 ? ZelAI::kGameSlot : ZelAI::kAISlot;
    std::atomic<bool> stop{false};
    std::atomic<long> searches{0};
    std::thread aiThread;
    if (searching) {
        aiThread = std::thread([&] {
            Astar& astar = ai.GetAstar(slot);
            NPCPlayer* npc = ai.GetNPCMap().Find(1, true);
            while (!stop.load()) {
                int32_t steps = 0;
                int32_t cost = 0;
                astar.m_bOccupied = 1;
                std::unique_lock<NPCMap> held(ai.GetNPCMap(), std::defer_lock);
                if (insideHandlerHold) {
                    held.lock();
                }
                std::optional<NavWalkGuard> walk;
                if (insideNavWalk) {
                    walk.emplace(ai);
                }
                auto path = astar.FindPath(npc, rig.Node(0, 0), rig.Node(kSide - 1, kSide - 2),
                                           steps, cost);
                benchmark::DoNotOptimize(path.get());
                searches.fetch_add(1);
            }
        });
    }
    std::vector<double> waits;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i) {
            auto message = std::make_unique<CAIDamagedMsg>(0u, 2 + i % (kNPCs - 1), 1, 0, 1);
            const auto began = Clock::now();
            ai.GetControlAI().ReceiveMessage(std::move(message));
            waits.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - began).count());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    stop.store(true);
    if (aiThread.joinable()) {
        aiThread.join();
    }
    state.counters["max_us"] = Percentile(waits, 1.0);
    state.counters["p99_us"] = Percentile(waits, 0.99);
    state.counters["median_us"] = Percentile(waits, 0.5);
    state.counters["searches"] = static_cast<double>(searches.load());
}
BENCHMARK(BM_GameIntakeWhileAISearches)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
