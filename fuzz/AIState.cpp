// Fuzzes the AI state file: whatever it holds, loading it (Command AI, Control AI, the message
// queue, the goal and task lists, the mission locations and the soldiers) either succeeds or
// reports failure, never a crash; a state that loaded can be saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "tests/ai/AITestSupport.h"

namespace {

using fuzzinput::Check;

// One AI for the whole run, bound to a fake game. ZEL_FUZZ_SEED names a file to save the
// fresh AI's state to, as a seed for the corpus.
struct World {
    World() {
        if (const char* seed = std::getenv("ZEL_FUZZ_SEED")) {
            Check(bound.ai->SaveState(seed));
        }
    }

    BoundAI bound;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static World world;
    fuzzinput::WriteFile("state.bin", std::string_view(reinterpret_cast<const char*>(data), size));
    if (world.bound.ai->LoadState("state.bin")) {
        Check(world.bound.ai->SaveState("again.bin"));
    }
    return 0;
}
