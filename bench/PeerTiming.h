#pragma once
// Side-by-side timing of our code and a peer doing the same work. The two run in turn, each going
// first every other round, so that whatever else loads the machine falls on both alike; the
// medians in microseconds and their ratio are the benchmark's counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Sets "ours_us", peerName and "ratio" (ours over the peer).
template <typename Ours, typename Peer>
void Interleave(benchmark::State& state, Ours&& ours, Peer&& peer, const std::string& peerName) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> oursTimes;
    std::vector<double> peerTimes;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const auto began = Clock::now();
            if (runOurs) {
                ours();
            } else {
                peer();
            }
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - began).count();
            (runOurs ? oursTimes : peerTimes).push_back(us);
        }
        oursFirst = !oursFirst;
    }
    const double oursMedian = Median(oursTimes);
    const double peerMedian = Median(peerTimes);
    state.counters["ours_us"] = oursMedian;
    state.counters[peerName] = peerMedian;
    state.counters["ratio"] = oursMedian / peerMedian;
}

}  // namespace bench
