// Path search speed: Astar across a 60 x 60 grid with a wall, RoomPath along a chain of 50 rooms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "ai/frame/Astar.h"
#include "ai/frame/RoomPath.h"
#include "ai/frame/ZelAI.h"
#include "core/GameCallbackTable.h"
#include "core/NavNode.h"

namespace {

// A ZelAI without a game: the searchers need only its stop flag and NPC map.
class SearchRig {
public:
    SearchRig() {
        char pattern[] = "/tmp/tacmind-bench-XXXXXX";
        m_dir = mkdtemp(pattern);
        std::ofstream(m_dir / "AI.rsp") << "[Speakers]\nSPEAKERLIST=\n";
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        m_ai = std::make_unique<ZelAI>(10);
        std::filesystem::current_path(old);
        m_ai->Bind(0, GameCallbackTable{}, 12);
        m_ai->GetAstar(ZelAI::kAISlot).Bind(ZelAI::kAISlot, *m_ai);
        m_ai->GetRoomPath(ZelAI::kAISlot).Bind(ZelAI::kAISlot, *m_ai);
    }
    ~SearchRig() {
        m_ai.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    ZelAI& AI() { return *m_ai; }

    NavNode* Node(const Vertex3& p) {
        m_nodes.push_back(std::make_unique<NavNode>(p, 4.0f, 7.0f));
        return m_nodes.back().get();
    }
    PortalNavNode* Portal(const Vertex3& p, int32_t room) {
        auto portal = std::make_unique<PortalNavNode>(p, 4.0f, 7.0f, nullptr, room);
        PortalNavNode* raw = portal.get();
        m_nodes.push_back(std::move(portal));
        return raw;
    }
    static void Link(NavNode* a, NavNode* b, bool isLong = false) {
        new NavLink(a, b, 1.0f, 1.0f, isLong, 0.0f);
    }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<ZelAI> m_ai;
    std::vector<std::unique_ptr<NavNode>> m_nodes;
};

void BM_AstarGridWithWall(benchmark::State& state) {
    SearchRig rig;
    constexpr int kSide = 60;
    // The wall runs along x = 30 from y = 0 up to wallTop; start and goal lie reach cells to
    // either side of it on row 30.
    const int wallTop = static_cast<int>(state.range(0));
    const int reach = static_cast<int>(state.range(1));
    std::vector<NavNode*> cells(kSide * kSide, nullptr);
    auto wall = [&](int x, int y) { return x == kSide / 2 && y < wallTop; };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (!wall(x, y)) {
                cells[y * kSide + x] = rig.Node(
                    Vertex3(10.0f * static_cast<float>(x), 10.0f * static_cast<float>(y), 0.0f));
            }
        }
    }
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            NavNode* here = cells[y * kSide + x];
            if (here == nullptr) {
                continue;
            }
            for (auto [dx, dy] :
                 {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}}) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && nx < kSide && ny < kSide && cells[ny * kSide + nx] != nullptr) {
                    SearchRig::Link(here, cells[ny * kSide + nx]);
                }
            }
        }
    }
    NavNode* start = cells[(kSide / 2) * kSide + kSide / 2 - reach];
    NavNode* goal = cells[(kSide / 2) * kSide + kSide / 2 + reach];
    Astar& astar = rig.AI().GetAstar(ZelAI::kAISlot);
    int32_t steps = 0;
    int32_t cost = 0;
    for (auto _ : state) {
        auto path = astar.FindPath(nullptr, start, goal, steps, cost);
        benchmark::DoNotOptimize(path.get());
    }
    state.counters["steps"] = steps;
    state.counters["cost"] = cost;
}
// {wall top, reach}: a path found around the wall, and a crossing of the whole grid that ends at
// the CLOSED limit.
BENCHMARK(BM_AstarGridWithWall)
    ->Args({36, 5})
    ->Args({36, 10})
    ->Args({40, 29})
    ->Unit(benchmark::kMicrosecond);

void BM_RoomPathChain(benchmark::State& state) {
    SearchRig rig;
    const int rooms = static_cast<int>(state.range(0));
    std::vector<PortalNavNode*> forward;
    PortalNavNode* previous = nullptr;
    for (int i = 0; i < rooms; ++i) {
        const int32_t room = i + 1;
        const float x0 = 100.0f * static_cast<float>(i);
        NavNode* a = rig.Node(Vertex3(x0 + 30.0f, 0.0f, 0.0f));
        NavNode* b = rig.Node(Vertex3(x0 + 70.0f, 0.0f, 0.0f));
        SearchRig::Link(a, b);
        PortalNavNode* back = nullptr;
        PortalNavNode* ahead = nullptr;
        if (previous != nullptr) {
            back = rig.Portal(Vertex3(x0 + 1.0f, 0.0f, 0.0f), room);
            SearchRig::Link(back, a);
            back->SetTwin(previous);
            previous->SetTwin(back);
        }
        if (i + 1 < rooms) {
            ahead = rig.Portal(Vertex3(x0 + 99.0f, 0.0f, 0.0f), room);
            SearchRig::Link(ahead, b);
        }
        if (back != nullptr && ahead != nullptr) {
            SearchRig::Link(back, ahead, true);
        }
        forward.push_back(ahead);
        previous = ahead;
    }
    RoomPath& search = rig.AI().GetRoomPath(ZelAI::kAISlot);
    int32_t steps = 0;
    int32_t cost = 0;
    for (auto _ : state) {
        auto path = search.FindPath(nullptr, forward.front(), rooms, steps, cost, 0, nullptr);
        benchmark::DoNotOptimize(path.get());
    }
    state.counters["steps"] = steps;
    state.counters["cost"] = cost;
}
BENCHMARK(BM_RoomPathChain)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
