// Fuzzes a mission's AI files: the input's parts are the mission file ("alpha.RAI"), "AI.ini"
// and "Objects.ini". Whatever they hold, the mission start sets up what it can, the creations
// the game confirms start the scenario and Command AI handles what follows, never a crash.
// Each input's files are written over the last one's in the process's folder (under TMPDIR:
// /dev/shm keeps them off the disk).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "tests/ai/CommandTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> files = fuzzinput::SplitParts(data, size, 3);
    CommandRun run(files[0], files[1], fuzzinput::EnterWorkDir("AIMission"));
    fuzzinput::WriteFile("Objects.ini", files[2]);
    // Rooms 1 to 6 in a row, each with a line of nodes to snap start points to.
    run.net.RoomChain(1, 6, 4);
    run.StartMission();
    run.ConfirmAll();
    run.Host().SetTime(run.Host().Now() + 5000);
    run.Drain();
    return 0;
}
