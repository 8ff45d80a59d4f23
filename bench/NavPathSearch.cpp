// Walking-length searches over a square grid of nav nodes joined to their four neighbours, the
// shape of a room's net from the grid builder.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nav/PathSearch.h"

namespace {

struct GridNet {
    int side;
    std::vector<std::unique_ptr<NavNode>> nodes;

    explicit GridNet(int n) : side(n) {
        constexpr float kSpacing = 10.0f;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i)
                nodes.push_back(std::make_unique<NavNode>(
                    Vertex3(static_cast<float>(i) * kSpacing, static_cast<float>(j) * kSpacing, 0),
                    4.0f, 7.0f));
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                if (i + 1 < n)
                    new NavLink(At(i, j), At(i + 1, j), 4.0f, 7.0f, false, 0.0f);
                if (j + 1 < n)
                    new NavLink(At(i, j), At(i, j + 1), 4.0f, 7.0f, false, 0.0f);
            }
        }
    }
    NavNode* At(int i, int j) { return nodes[static_cast<size_t>(j * side + i)].get(); }
};

// Corner to opposite corner: the longest path of the grid.
void BM_NavPathSearchCornerToCorner(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    GridNet grid(side);
    NavNode* start = grid.At(0, 0);
    NavNode* goal = grid.At(side - 1, side - 1);
    PathSearch search;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.FindLength(start, goal));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_NavPathSearchCornerToCorner)->Arg(10)->Arg(30)->Arg(60);

// A goal cut off from the start: every reachable node is expanded.
void BM_NavPathSearchUnreachable(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    GridNet grid(side);
    NavNode island(Vertex3(-100, -100, 0), 4.0f, 7.0f);
    PathSearch search;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.FindLength(grid.At(side / 2, side / 2), &island));
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_NavPathSearchUnreachable)->Arg(30);

}  // namespace
