// Loading side by side with its physical limits: LevelLoader::LoadLevel (no window, no AI library)
// and the Level constructor of each demo level against reading, with plain open and read into one
// buffer kept between runs, exactly the files each opens (the level file, its room files, and for
// the game's load also the rooms' nav and floor files and the roster); and the block stream
// parsing a room file held in memory against memcpy of the same bytes. Medians of interleaved runs
// and their ratio (ours / peer) are printed. The demo levels come from the run folder named by
// ZEL_RUN_FOLDER (the content target's "run" folder). Measure at the build type tools/run.sh uses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/PeerTiming.h"
#include "core/InputFile.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/WorldPrefs.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "world/FloorFile.h"
#include "world/ZelRoom.h"

namespace {

const char* const kLevels[] = {"FPP_main.lev", "L1.lev",  "L2.lev",  "L3.lev",
                               "L5.lev",       "L6.lev",  "L7.lev",  "L8.lev",
                               "TR1.lev",      "TR2.lev", "TR6.lev", "Vietnam.lev"};
constexpr int kLevelCount = static_cast<int>(std::size(kLevels));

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

// A file's bytes, for the block stream bench.
std::vector<char> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The peer: each file opened, read whole with read(2) into one buffer kept from run to run, and
// closed. Returns the bytes read.
std::size_t ReadFiles(const std::vector<std::string>& files, std::vector<char>& buffer) {
    std::size_t total = 0;
    for (const std::string& name : files) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        for (;;) {
            if (buffer.size() - total < 65536) {
                buffer.resize(std::max(buffer.size() * 2, total + 65536));
            }
            const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
            if (got <= 0) {
                break;
            }
            total += static_cast<std::size_t>(got);
        }
        ::close(fd);
    }
    return total;
}

// Times `load` against reading each of `files` whole, in interleaved runs, and records how many
// files and bytes the peer reads.
template <typename Load>
void AgainstReadingFiles(benchmark::State& state, const std::vector<std::string>& files,
                         Load&& load) {
    std::vector<char> buffer;
    const std::size_t bytes = ReadFiles(files, buffer);
    bench::Interleave(
        state, std::forward<Load>(load),
        [&] { benchmark::DoNotOptimize(ReadFiles(files, buffer)); }, "read_us");
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(bytes);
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
    AgainstReadingFiles(state, files, [&] {
        InputFile file(levelName);
        Level level(file, nullptr, levelName);
        benchmark::DoNotOptimize(level.GetStartRoom());
    });
}
BENCHMARK(BM_LevelAgainstReadingItsFiles)
    ->DenseRange(0, kLevelCount - 1)
    ->Unit(benchmark::kMillisecond);

// A scratch folder that stands for the run folder: every file linked in, but the preferences,
// which name no AI library, so that a load is the game's alone.
class GameFolder {
public:
    explicit GameFolder(const std::filesystem::path& run)
        : m_former(std::filesystem::current_path()),
          m_folder(std::filesystem::temp_directory_path() /
                   ("zel_load_bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_folder);
        for (const auto& entry : std::filesystem::directory_iterator(run)) {
            const std::filesystem::path target = m_folder / entry.path().filename();
            if (entry.path().filename() != "Preferences.ini" && !std::filesystem::exists(target)) {
                std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), target);
            }
        }
        const std::vector<char> prefs = ReadBytes((run / "Preferences.ini").string());
        std::ofstream(m_folder / "Preferences.ini", std::ios::binary)
            << std::regex_replace(std::string(prefs.begin(), prefs.end()),
                                  std::regex("DLL=[^\r\n]*"), "DLL=no_ai_in_this_bench.so");
        std::filesystem::current_path(m_folder);
        setenv("ZEL_NO_DIALOGS", "1", 1);
    }
    ~GameFolder() {
        std::filesystem::current_path(m_former);
        std::filesystem::remove_all(m_folder);
    }

private:
    std::filesystem::path m_former;
    std::filesystem::path m_folder;
};

void BM_GameLoadLevelAgainstReadingItsFiles(benchmark::State& state) {
    const std::string levelName = kLevels[static_cast<size_t>(state.range(0))];
    const char* run = std::getenv("ZEL_RUN_FOLDER");
    if (run == nullptr || !std::filesystem::exists(std::filesystem::path(run) / levelName)) {
        state.SkipWithError("set ZEL_RUN_FOLDER to a run folder with the demo levels");
        return;
    }
    const GameFolder folder(run);
    Game game;
    game.Loader().SetLevelFileName(levelName);
    // Each load reads both rosters.
    std::vector<std::string> files{levelName, "Roster1.ini", "Roster2.ini"};
    if (game.Loader().LoadLevel() != 1) {
        state.SkipWithError("the level does not load");
        return;
    }
    {
        std::set<std::string> rooms;
        for (int i = 1; Room* room = game.GetLevel()->GetRoom(i); ++i) {
            if (room->GetZelRoom() != nullptr) {
                rooms.insert(room->GetZelRoom()->GetFileName());
            }
        }
        for (const std::string& room : rooms) {
            files.push_back(room);
            if (std::filesystem::exists(NavNet::NavFileName(room))) {
                files.push_back(NavNet::NavFileName(room));
            }
            if (std::filesystem::exists(FloorFile::FileName(room))) {
                files.push_back(FloorFile::FileName(room));
            }
        }
        std::filesystem::path objects(levelName);
        objects.replace_extension("LOB");
        files.push_back(objects.string());
    }
    AgainstReadingFiles(state, files, [&] { benchmark::DoNotOptimize(game.Loader().LoadLevel()); });
}
BENCHMARK(BM_GameLoadLevelAgainstReadingItsFiles)
    ->DenseRange(0, kLevelCount - 1)
    ->Unit(benchmark::kMillisecond);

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
    const std::span<const unsigned char> held(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    bench::Interleave(
        state,
        [&] {
            BlockReader reader(held, largest);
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
BENCHMARK(BM_BlockStreamAgainstMemcpy)
    ->DenseRange(0, kLevelCount - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
