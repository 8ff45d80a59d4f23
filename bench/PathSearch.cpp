// Path search speed: Astar across a 60 x 60 grid with a wall, RoomPath along a chain of 50 rooms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/SearchRig.h"

namespace {

void BM_AstarGridWithWall(benchmark::State& state) {
    SearchRig rig;
    constexpr int kSide = 60;
    // The wall runs along x = 30 from y = 0 up to wallTop; start and goal lie reach cells to
    // either side of it on row 30.
    const int wallTop = static_cast<int>(state.range(0));
    const int reach = static_cast<int>(state.range(1));
    const std::vector<NavNode*> cells =
        rig.Grid(kSide, 10.0f, [&](int x, int y) { return x == kSide / 2 && y < wallTop; });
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
