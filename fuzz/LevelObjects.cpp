// Fuzzes the placing of a level's object file (".LOB"): whatever the text holds, placing either
// posts the add-object events of its entries or throws ZelError and posts nothing.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "actors/LevelObjects.h"
#include "core/Matrix.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "stream/Event.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// A room file with nothing but anchor 1.
std::unique_ptr<ZelRoom> AnchorRoom() {
    auto mesh = std::make_unique<TriMesh>(3, 0, 1);
    mesh->Vertices() = {{10, 10, 1}, {20, 10, 1}, {10, 20, 1}};
    const int32_t corners[3] = {0, 1, 2};
    mesh->Triangles()[0] = Triangle(corners, corners, -1, Vertex3(1, 1, 1));
    auto anchors = std::make_unique<DrawableList>();
    anchors->Append(std::make_unique<ZelAnchor>(std::move(mesh), 1));
    return std::make_unique<ZelRoom>(
        std::make_unique<DrawableList>(), std::make_unique<LightList>(),
        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
        std::make_unique<TextureList>(std::vector<std::string>{}), std::make_unique<DrawableList>(),
        std::make_unique<LightmapList>(), std::move(anchors));
}

// One game and one level of one room for the whole run. The descriptions the seeds name are
// read into the game's cache from a folder that is gone again once the game is made; any other
// name fails to open.
struct World {
    World() {
        const std::filesystem::path home = std::filesystem::current_path();
        const auto dir =
            std::filesystem::temp_directory_path() / ("zel-fuzz-lob-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        setenv("ZEL_NO_DIALOGS", "1", 1);
        WriteText("CRATE.ROF", "[Info]\nType=Destroyable\nHits=5\n");
        WriteText("SOLDIER.ROF", "[Info]\nType=Troop\n[Weapons]\n1=Bolt.rof\n");
        WriteText("BOLT.ROF", "[Info]\nType=Laser\n");
        game = std::make_unique<Game>();
        for (const char* name : {"Crate.rof", "Soldier.rof", "Bolt.rof"}) {
            Check(game->Assets().GetDescription(name) != nullptr);
        }
        level = std::make_unique<Level>(AnchorRoom(), "fuzz.zel");
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }

    std::unique_ptr<Game> game;
    std::unique_ptr<Level> level;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    const fwini file(in);
    EventQueue& queue = world.game->RealTimeQueue();
    try {
        Check(LevelObjects(*world.game, *world.level).Load(file, 3, "fuzz.LOB") == 1);
    } catch (const ZelError&) {
        Check(queue.Empty());
    }
    // Events that never run free their objects.
    queue.Clear();
    return 0;
}
