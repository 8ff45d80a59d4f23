// Fuzzes a mission's AI files: the input's parts are the mission file ("alpha.RAI"), "AI.ini"
// and "Objects.ini". Whatever they hold, the mission start sets up what it can, the creations
// the game confirms start the scenario and Command AI handles what follows, never a crash.
// Each input's files are written over the last one's in the process's folder (under TMPDIR:
// /dev/shm keeps them off the disk); "AI.rsp" is written there once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/frame/AITrace.h"
#include "fuzz/FuzzInput.h"
#include "tests/ai/CommandTestSupport.h"

namespace {

// Every trace line is still formatted; nothing reads it back, so none of it is kept.
class DroppingTraceSink : public TraceSink {
public:
    void Write(std::string_view) override {}
};

const std::filesystem::path& MissionFolder() {
    static const std::filesystem::path& folder = []() -> const std::filesystem::path& {
        const std::filesystem::path& dir = fuzzinput::EnterWorkDir("AIMission");
        fuzzinput::WriteFile(dir / "AI.rsp", kCommandResponses);
        return dir;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::shared_ptr<TraceSink> dropping = std::make_shared<DroppingTraceSink>();
    const std::vector<std::string> files = fuzzinput::SplitParts(data, size, 3);
    const std::filesystem::path& folder = MissionFolder();
    fuzzinput::WriteFile(folder / "alpha.RAI", files[0]);
    fuzzinput::WriteFile(folder / "AI.ini", files[1]);
    fuzzinput::WriteFile(folder / "Objects.ini", files[2]);
    CommandRun run(TestFiles(), folder);
    AITrace::SetSink(dropping);
    // Rooms 1 to 6 in a row, each with a line of nodes to snap start points to.
    run.net.RoomChain(1, 6, 4);
    run.StartMission();
    run.ConfirmAll();
    run.Host().SetTime(run.Host().Now() + 5000);
    run.Drain();
    return 0;
}
