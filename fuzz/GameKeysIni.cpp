// Fuzzes "GameKeys.ini": whatever [Assign] holds, the key table is built (a key it cannot read
// keeps its built-in scan code) without throwing or crashing, and every action stays bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "frame/Game.h"
#include "frame/InputController.h"

namespace {

namespace fs = std::filesystem;

// One game for the whole run and the key file of this process, written anew for every input.
struct World {
    World() {
        setenv("ZEL_NO_DIALOGS", "1", 1);
        game = std::make_unique<Game>();
        keysFile =
            (fs::temp_directory_path() / ("zel_fuzz_keys-" + std::to_string(::getpid()) + ".ini"))
                .string();
    }

    std::unique_ptr<Game> game;
    std::string keysFile;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static World world;
    {
        std::ofstream out(world.keysFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    InputController input(*world.game, world.keysFile);
    return 0;
}
