// Command AI speed on the fake game host: the set-up of a mission of 500 NPCs (reading the
// mission AI file, goals, creation commands and the confirmations that end the set-up), and a
// stream of 10,000 arrivals through Control AI's intake and Command AI's loop.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/ai/CommandTestSupport.h"

namespace {

constexpr int kNPCs = 500;
constexpr int kArrivals = 10000;

// Five teams of 100 NPCs in squads of 5 (a list value holds at most 511 characters), sides 50
// and 100 in turn, each NPC on its own node of room 1.
std::string LargeMission() {
    constexpr int kTeams = 5;
    std::string lists[kTeams];
    std::string sections;
    for (int i = 0; i < kNPCs; ++i) {
        const int team = i / (kNPCs / kTeams);
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'N');
        if (!lists[team].empty()) {
            lists[team].append(",");
        }
        lists[team].append(name);
        sections.append("[").append(name).append("]\nROOM=1\nLOCATION=");
        sections.append(std::to_string(10 * (i + 1))).append(",0,0\nCONTROL=1\nCALLSIGN=");
        sections.append(name).append("\nTEAMID=").append(team % 2 == 0 ? "50" : "100");
        sections.append("\nSQUADID=").append(std::to_string(1 + i / 5));
        sections.append("\nZELOBJECT=Trooper\nCLASSID=3\n");
    }
    std::string file = "[CurrentMission]\nTHISMISSION=M\nSEED=7\nOUTSIDEROOM=1\n";
    file.append("TEAMS=T0,T1,T2,T3,T4\n[M]\n");
    for (int t = 0; t < kTeams; ++t) {
        const std::string id = std::to_string(t);
        file.append("T").append(id).append("=S").append(id).append("\n");
    }
    for (int t = 0; t < kTeams; ++t) {
        const std::string id = std::to_string(t);
        file.append("[S").append(id).append("]\nTYPE=1\nTEAMID=");
        file.append(t % 2 == 0 ? "50" : "100").append("\nMISSIONOBJECTIVES=O").append(id);
        file.append("\nSTARTNPCS=").append(lists[t]).append("\n[O").append(id);
        file.append("]\nTYPE=").append(t % 2 == 0 ? "202" : "201");
        file.append("\nOBJECTIVEID=").append(std::to_string(t + 1));
        file.append("\nGOALID=").append(std::to_string(10 + t));
        file.append("\nROOM=1\nAREA=0,0,0,100,100,0\n");
    }
    return file + sections;
}

struct LargeRun {
    LargeRun() : run(LargeMission()) {
        run.net.Line(1, kNPCs + 2, 10.0f);
        // As in the game's release build: no trace sink, so trace lines are dropped.
        AITrace::SetSink(nullptr);
    }
    // Reads the file, makes goals, sends the creations and confirms them all.
    void SetUp() {
        run.StartMission();
        run.ConfirmAll();
        run.Host().ClearCommands();
    }
    CommandRun run;
};

void BM_MissionSetUp500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto large = std::make_unique<LargeRun>();
        state.ResumeTiming();
        large->SetUp();
        state.PauseTiming();
        const bool ended =
            large->run.Command().m_iCountDown == 0 && large->run.Map().Size() == kNPCs;
        large.reset();
        state.ResumeTiming();
        if (!ended) {
            state.SkipWithError("the set-up did not end");
            break;
        }
    }
}
BENCHMARK(BM_MissionSetUp500)->Unit(benchmark::kMillisecond);

void BM_ArrivalStream(benchmark::State& state) {
    LargeRun large;
    large.SetUp();
    CommandRun& run = large.run;
    for (auto _ : state) {
        for (int i = 0; i < kArrivals; ++i) {
            const int32_t id = 1001 + (i % kNPCs);
            run.bound.Control().ReceiveMessage(
                std::make_unique<CAIArrivedMsg>(run.Host().Now(), id, Vertex3(0.0f, 0.0f, 0.0f)));
            run.Drain();
            if (i % 500 == 499) {
                state.PauseTiming();
                run.Host().ClearCommands();
                state.ResumeTiming();
            }
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(kArrivals) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArrivalStream)->Unit(benchmark::kMillisecond);

}  // namespace
