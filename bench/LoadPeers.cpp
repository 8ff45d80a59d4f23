// Loading side by side with its physical limits: the Level constructor of each demo level
// against reading the bytes of the files it reads (the level file and its room files), and the
// block stream parsing a room file held in memory against memcpy of the same bytes. Medians of
// interleaved runs and their ratio (ours / peer) are printed. The demo levels come from the run
// folder named by ZEL_RUN_FOLDER (the content target's "run" folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/WorldPrefs.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "world/ZelRoom.h"

namespace {

const char* const kLevels[] = {"L1.lev", "L2.lev", "L3.lev", "L5.lev"};

// Moves into the run folder for the scope; false when there is none with the level.
class InRunFolder {
public:
    explicit InRunFolder(const std::string& level) : m_former(std::filesystem::current_path()) {
        const char* folder = std::getenv("ZEL_RUN_FOLDER");
        m_ok = folder != nullptr && std::filesystem::exists(std::filesystem::path(folder) / level);
        if (m_ok) {
            std::filesystem::current_path(folder);
        }
    }
    ~InRunFolder() { std::filesystem::current_path(m_former); }
    bool Ok() const { return m_ok; }

private:
    std::filesystem::path m_former;
    bool m_ok = false;
};

std::vector<char> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void BM_LevelAgainstReadingItsFiles(benchmark::State& state) {
    const std::string levelName = kLevels[static_cast<size_t>(state.range(0))];
    InRunFolder folder(levelName);
    if (!folder.Ok()) {
        state.SkipWithError("set ZEL_RUN_FOLDER to a run folder with the demo levels");
        return;
    }
    std::vector<std::string> files{levelName};
    {
        InputFile file(levelName);
        Level level(file, nullptr, levelName);
        std::set<std::string> rooms;
        for (int i = 1; Room* room = level.GetRoom(i); ++i) {
            if (room->GetZelRoom() != nullptr) {
                rooms.insert(room->GetZelRoom()->GetFileName());
            }
        }
        files.insert(files.end(), rooms.begin(), rooms.end());
    }
    size_t bytes = 0;
    for (const std::string& name : files) {
        bytes += ReadBytes(name).size();
    }
    bench::Interleave(
        state,
        [&] {
            InputFile file(levelName);
            Level level(file, nullptr, levelName);
            benchmark::DoNotOptimize(level.GetStartRoom());
        },
        [&] {
            for (const std::string& name : files) {
                benchmark::DoNotOptimize(ReadBytes(name).data());
            }
        },
        "read_us");
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LevelAgainstReadingItsFiles)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The largest room file of the level, parsed from memory against memcpy of its bytes.
void BM_BlockStreamAgainstMemcpy(benchmark::State& state) {
    const std::string levelName = kLevels[static_cast<size_t>(state.range(0))];
    InRunFolder folder(levelName);
    if (!folder.Ok()) {
        state.SkipWithError("set ZEL_RUN_FOLDER to a run folder with the demo levels");
        return;
    }
    std::string largest;
    std::vector<char> bytes;
    {
        InputFile file(levelName);
        Level level(file, nullptr, levelName);
        for (int i = 1; Room* room = level.GetRoom(i); ++i) {
            if (room->GetZelRoom() == nullptr) {
                continue;
            }
            std::vector<char> held = ReadBytes(room->GetZelRoom()->GetFileName());
            if (held.size() > bytes.size()) {
                bytes = std::move(held);
                largest = room->GetZelRoom()->GetFileName();
            }
        }
    }
    std::vector<char> copy(bytes.size());
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    bench::Interleave(
        state,
        [&] {
            in.clear();
            in.seekg(0);
            BlockReader reader(in, largest);
            std::unique_ptr<BlockObject> block(reader.ReadObject());
            benchmark::DoNotOptimize(block.get());
        },
        [&] {
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::ClobberMemory();
        },
        "memcpy_us");
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["ours_MB_per_s"] =
        static_cast<double>(bytes.size()) / state.counters["ours_us"].value;
}
BENCHMARK(BM_BlockStreamAgainstMemcpy)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
