// The AI library's Astar and the game's nav path search side by side with boost::astar_search on
// the same graph: a 60 x 60 grid of nodes 10 apart, each linked to its eight neighbours, with a
// wall along x = 30 that leaves a gap at the top. Same link lengths, same heuristic
// (Vertex3::Distance to the goal), the peer stopping at the goal the way its users do (a visitor
// that throws). Each pair first checks that both find the same path cost, then times the two
// interleaved, alternating which goes first, and reports the medians and their ratio
// (ours / peer: below 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ai/frame/Astar.h"
#include "ai/frame/ZelAI.h"
#include "bench/PeerTiming.h"
#include "bench/SearchRig.h"
#include "core/NavNode.h"
#include "nav/PathSearch.h"

namespace {

// Runs two searches of our own against the peer on grids that both sides see under one numbering.
// WalledGrid gives a node, its position and the peer's vertex the same index, so a cell looked up
// once serves as start or goal for either side. GridFor keeps one grid per wall height, and both
// benchmarks draw their cases from kPairs. Each benchmark searches once on both sides before
// timing, and goes on to the interleaved rounds only if the costs agree.
constexpr int kSide = 60;
constexpr float kSpacing = 10.0f;

using PeerGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                     boost::property<boost::edge_weight_t, float>>;
using PeerVertex = boost::graph_traits<PeerGraph>::vertex_descriptor;

// The grid twice: as nav nodes and links, and as the peer's graph with both directions of every
// link. Cells on the wall hold no node.
struct WalledGrid {
    // Builds in three steps that depend on each other: number the open cells, link them while
    // collecting the peer's edges, then sort those edges and build the peer's graph. A wall top of
    // 36 leaves 3600 - 36 = 3564 nodes and a gap of 24 rows.
    explicit WalledGrid(int wallTop) {
        auto wall = [&](int x, int y) { return x == kSide / 2 && y < wallTop; };
        cells.assign(kSide * kSide, -1);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (wall(x, y)) {
                    continue;
                }
                // The index is taken before the push, so it is that of the node about to be added.
                // It falls behind y * kSide + x after the first wall cell: (30, 0) is wall, so
                // (31, 0) gets 30.
                cells[static_cast<size_t>(y * kSide + x)] = static_cast<int>(nodes.size());
                positions.emplace_back(kSpacing * static_cast<float>(x),
                                       kSpacing * static_cast<float>(y), 0.0f);
                nodes.push_back(std::make_unique<NavNode>(positions.back(), 4.0f, 7.0f));
            }
        }
        std::vector<std::pair<size_t, size_t>> edges;
        std::vector<float> weights;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int here = Cell(x, y);
                if (here < 0) {
                    continue;
                }
                // Half of the eight directions: the other four are covered when the neighbour
                // takes its own turn, so each pair is linked once. All eight here would double
                // every link.
                for (auto [dx, dy] :
                     {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}}) {
                    const int there = Cell(x + dx, y + dy);
                    if (there < 0) {
                        continue;
                    }
                    auto* link = new NavLink(nodes[static_cast<size_t>(here)].get(),
                                             nodes[static_cast<size_t>(there)].get(), 1.0f, 1.0f,
                                             false, 0.0f);
                    // The peer's graph is directed, so a link becomes two edges, and the weight is
                    // pushed twice to keep both vectors in step.
                    edges.emplace_back(here, there);
                    edges.emplace_back(there, here);
                    weights.push_back(link->GetLength());
                    weights.push_back(link->GetLength());
                }
            }
        }
        // The sorted-edges constructor wants the edges by source.
        std::vector<size_t> order(edges.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Sorts indices instead of the edges, so that one order can be applied to edges and
        // weights alike and each weight stays with its edge.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return edges[a].first < edges[b].first; });
        std::vector<std::pair<size_t, size_t>> sortedEdges;
        std::vector<float> sortedWeights;
        for (size_t i : order) {
            sortedEdges.push_back(edges[i]);
            sortedWeights.push_back(weights[i]);
        }
        peer = std::make_unique<PeerGraph>(boost::edges_are_sorted, sortedEdges.begin(),
                                           sortedEdges.end(), sortedWeights.begin(), nodes.size());
        // Sized once, so the searches allocate none of these maps; boost::astar_search resets the
        // entries of every vertex when it starts.
        predecessors.resize(nodes.size());
        distances.resize(nodes.size());
        ranks.resize(nodes.size());
        colors.resize(nodes.size());
    }

    // Node index of a cell, or -1 both for the wall and outside the grid, so the linking loop
    // needs no border test of its own.
    int Cell(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) {
            return -1;
        }
        return cells[static_cast<size_t>(y * kSide + x)];
    }

    std::vector<int> cells;
    std::vector<Vertex3> positions;
    std::vector<std::unique_ptr<NavNode>> nodes;
    std::unique_ptr<PeerGraph> peer;
    // Working maps of PeerSearch, indexed by vertex and overwritten by each search: one grid
    // serves one peer search at a time.
    std::vector<PeerVertex> predecessors;
    std::vector<float> distances;
    std::vector<float> ranks;
    std::vector<boost::default_color_type> colors;
};

struct GoalFound {};

class StopAtGoal : public boost::default_astar_visitor {
public:
    explicit StopAtGoal(PeerVertex goal) : m_goal(goal) {}
    // Called when a vertex is taken off the queue, not when it is first reached, so the goal's
    // distance has been settled by then.
    void examine_vertex(PeerVertex v, const PeerGraph&) const {
        if (v == m_goal) {
            throw GoalFound{};
        }
    }

private:
    PeerVertex m_goal;
};

class DistanceTo : public boost::astar_heuristic<PeerGraph, float> {
public:
    // Keeps a pointer to the positions, which must outlive the search. The goal is read through
    // m_positions, so that member has to stay declared before m_goal.
    DistanceTo(const std::vector<Vertex3>& positions, PeerVertex goal)
        : m_positions(&positions), m_goal((*m_positions)[goal]) {}
    float operator()(PeerVertex v) const { return (*m_positions)[v].Distance(m_goal); }

private:
    const std::vector<Vertex3>* m_positions;
    Vertex3 m_goal;
};

// The peer's path cost from start to goal; a negative value when it finds none.
float PeerSearch(WalledGrid& grid, PeerVertex start, PeerVertex goal) {
    const PeerGraph& g = *grid.peer;
    try {
        boost::astar_search(g, start, DistanceTo(grid.positions, goal),
                            boost::visitor(StopAtGoal(goal))
                                .predecessor_map(boost::make_iterator_property_map(
                                    grid.predecessors.begin(), get(boost::vertex_index, g)))
                                .distance_map(boost::make_iterator_property_map(
                                    grid.distances.begin(), get(boost::vertex_index, g)))
                                .rank_map(boost::make_iterator_property_map(
                                    grid.ranks.begin(), get(boost::vertex_index, g)))
                                .color_map(boost::make_iterator_property_map(
                                    grid.colors.begin(), get(boost::vertex_index, g)))
                                .weight_map(get(boost::edge_weight, g)));
    } catch (const GoalFound&) {
        // The distance map lives in the grid, so it survives the unwinding and still holds the
        // goal's cost.
        return grid.distances[goal];
    }
    // Reached when the queue runs empty without the goal having been examined.
    return -1.0f;
}

// {wall top, start x, start y, goal x, goal y}: tiny searches, paths around the wall, corner to
// corner and a crossing of the whole grid.
struct Pair {
    int wallTop, sx, sy, gx, gy;
};
// No start or goal may lie on the wall, as Cell would return -1 and the benchmarks index with it
// unchecked. With wall top 36, (25, 30) to (35, 30) climbs to (30, 36) and back down: twice 5
// diagonals and 1 straight step, about 161.4. With wall top 20 the corner diagonal passes (30, 30)
// freely; with 40 it is blocked there.
constexpr Pair kPairs[] = {
    {36, 28, 30, 29, 31}, {36, 25, 30, 27, 30}, {36, 25, 30, 35, 30}, {36, 20, 30, 40, 30},
    {40, 1, 30, 59, 30},  {40, 0, 0, 59, 59},   {40, 0, 59, 59, 0},   {50, 10, 10, 50, 10},
    {20, 0, 0, 59, 59},   {20, 5, 50, 55, 5},
};

// Grids are built on first use and kept for the whole run, shared by both benchmarks and by
// repeated calls of the same one. Held by pointer, so a returned reference stays good when the
// vector grows.
WalledGrid& GridFor(int wallTop) {
    static std::vector<std::pair<int, std::unique_ptr<WalledGrid>>> grids;
    for (auto& [top, grid] : grids) {
        if (top == wallTop) {
            return *grid;
        }
    }
    grids.emplace_back(wallTop, std::make_unique<WalledGrid>(wallTop));
    return *grids.back().second;
}

void BM_AstarAgainstBoost(benchmark::State& state) {
    const Pair& p = kPairs[static_cast<size_t>(state.range(0))];
    WalledGrid& grid = GridFor(p.wallTop);
    static SearchRig rig;
    const int from = grid.Cell(p.sx, p.sy);
    const int to = grid.Cell(p.gx, p.gy);
    NavNode* start = grid.nodes[static_cast<size_t>(from)].get();
    NavNode* goal = grid.nodes[static_cast<size_t>(to)].get();
    int32_t steps = 0;
    int32_t cost = 0;
    const bool found = rig.Search().FindPath(nullptr, start, goal, steps, cost) != nullptr;
    const float peerCost =
        PeerSearch(grid, static_cast<PeerVertex>(from), static_cast<PeerVertex>(to));
    // Returning matters as much as the error: after a skip the timing loop makes no rounds, and
    // Interleave would take the median of empty samples.
    if (!found || peerCost < 0.0f) {
        state.SkipWithError("no path for both (Astar gives up after its CLOSED limit)");
        return;
    }
    // Astar reports a whole number, so the peer's cost is cut down the same way before comparing:
    // 161.4 becomes 161.
    if (cost != static_cast<int32_t>(peerCost)) {
        state.SkipWithError("path costs differ");
        return;
    }
    bench::Interleave(
        state,
        [&] {
            // The path is released inside the lambda, so freeing it counts towards our time.
            auto path = rig.Search().FindPath(nullptr, start, goal, steps, cost);
            benchmark::DoNotOptimize(path.get());
        },
        [&] {
            benchmark::DoNotOptimize(
                PeerSearch(grid, static_cast<PeerVertex>(from), static_cast<PeerVertex>(to)));
        },
        "boost_us");
    // The timed lambda writes steps and cost by reference, so these are the values of its latest
    // search.
    state.counters["steps"] = steps;
    state.counters["cost"] = cost;
}
// The argument is an index into kPairs, so an added pair is picked up without a change here.
BENCHMARK(BM_AstarAgainstBoost)
    ->DenseRange(0, std::size(kPairs) - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_NavSearchAgainstBoost(benchmark::State& state) {
    const Pair& p = kPairs[static_cast<size_t>(state.range(0))];
    WalledGrid& grid = GridFor(p.wallTop);
    const int from = grid.Cell(p.sx, p.sy);
    const int to = grid.Cell(p.gx, p.gy);
    NavNode* start = grid.nodes[static_cast<size_t>(from)].get();
    NavNode* goal = grid.nodes[static_cast<size_t>(to)].get();
    PathSearch search;
    const float length = search.FindLength(start, goal);
    const float peerCost =
        PeerSearch(grid, static_cast<PeerVertex>(from), static_cast<PeerVertex>(to));
    // Both lengths are floats, so they may differ by a thousandth: about 0.16 on a path of 161.4.
    // If the peer finds no path, its -1 makes the bound negative and the test fails for any
    // length.
    if (std::abs(length - peerCost) > 1e-3f * peerCost) {
        state.SkipWithError("path costs differ");
        return;
    }
    // One PathSearch serves the check and all rounds, so its construction is not timed.
    bench::Interleave(
        state, [&] { benchmark::DoNotOptimize(search.FindLength(start, goal)); },
        [&] {
            benchmark::DoNotOptimize(
                PeerSearch(grid, static_cast<PeerVertex>(from), static_cast<PeerVertex>(to)));
        },
        "boost_us");
    state.counters["cost"] = length;
}
BENCHMARK(BM_NavSearchAgainstBoost)
    ->DenseRange(0, std::size(kPairs) - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
