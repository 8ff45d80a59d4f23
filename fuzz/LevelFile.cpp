// Fuzzes level files (".lev"): whatever the text holds, the level is built (its rooms, the
// links through their portals and the doors they name) or refused with ZelError, and a level
// built answers portal and door look-ups, builds its nav nets, opens and closes its doors and
// draws through its portals, never a crash.
//
// Every room file the text names with a plain name is served by a small box room whose portal
// count (1 to 4) follows from the name's length; "door.rof" is a door of a cube model.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "core/BBox.h"
#include "core/BBox2.h"
#include "core/Matrix.h"
#include "core/ZelError.h"
#include "frame/AssetCache.h"
#include "frame/Game.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzInput.h"
#include "level/Level.h"
#include "level/PortalDoor.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "stream/Event.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"

namespace {

using fuzzinput::Check;

const char* kDoorDescription =
    "[Info]\nType=Door\nRange=6.0\nRest=2.0\nDoorType=1\n[Stats]\nNumRooms=1\nNumAnims=4\n"
    "[Room1]\nRoom=cube.zel\nNumAttach=0\n"
    "[1]\nRoom=1\nFirstFrame=0\nLastFrame=0\nType=Closed\n"
    "[2]\nRoom=1\nFirstFrame=0\nLastFrame=4\nType=Opening\n"
    "[3]\nRoom=1\nFirstFrame=4\nLastFrame=4\nType=Open\n"
    "[4]\nRoom=1\nFirstFrame=4\nLastFrame=8\nType=Closing\n";

// One game for the whole run, with the door description (of the model room "cube.zel", a
// cube that rises over nine frames) in its cache, and the stand-in room files of the input in
// the working folder.
struct World {
    World() : game(fuzzinput::MakeGameWithCube("lev", 9)) {
        roomfix::WriteTextFile("DOOR.ROF", kDoorDescription);
        Check(game->Assets().GetDescription("door.rof") != nullptr);
        for (int portals = 1; portals <= 4; ++portals) {
            roomfix::BoxRoomPlan plan;
            plan.lights = portals % 2 == 0;
            const roomfix::Wall walls[] = {roomfix::Wall::kPlusX, roomfix::Wall::kMinusX,
                                           roomfix::Wall::kPlusY, roomfix::Wall::kMinusY};
            for (int id = 1; id <= portals; ++id) {
                plan.portals.push_back({id, walls[id - 1]});
            }
            standIns[portals - 1] = roomfix::BlockBytes(*roomfix::BoxRoom(plan));
        }
    }

    // Writes a stand-in for a plain room file name (letters, digits, '_', '-', '.', not
    // leading); the names written are removed again after the input.
    void ServeRoomFile(const std::string& name) {
        if (name.empty() || name.size() > 40 || name[0] == '.' || served.count(name) != 0 ||
            served.size() >= 64) {
            return;
        }
        for (unsigned char c : name) {
            if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') {
                return;
            }
        }
        if (name == "cube.zel" || name == "DOOR.ROF") {
            return;
        }
        served.insert(name);
        fuzzinput::WriteFile(name, standIns[name.size() % 4]);
    }

    void RemoveRoomFiles() {
        for (const std::string& name : served) {
            std::filesystem::remove(name);
        }
        served.clear();
    }

    std::unique_ptr<Game> game;
    std::string standIns[4];
    std::set<std::string> served;
};

// The room file names of the text's "Template=" lines.
void ServeTemplates(World& world, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Template=", 0) == 0) {
            std::string name = line.substr(9);
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) {
                name.pop_back();
            }
            world.ServeRoomFile(name);
        }
    }
}

void DropEvents(EventQueue& queue) {
    queue.Clear();
}

void Exercise(Game& game, Level& level) {
    std::recursive_mutex navLock;
    BuildLevelNavNets(level, game.Prefs(), navLock);
    RecordingRenderer renderer(&game);
    // The first rooms only: a level of thousands of rooms is valid, and slow to walk.
    for (int n = 1; n <= level.GetRoomCount() && n <= 12; ++n) {
        Room& room = *level.GetRoom(n);
        Check(room.GetIndex() == n && room.GetZelRoom() != nullptr);
        for (int k = 0; k <= room.GetLinkCount() + 1; ++k) {
            PortalLink* link = room.GetLink(k);
            if (link == nullptr) {
                continue;
            }
            Check(room.FindPortalLink(link->GetPortalId()) != nullptr);
            link->GetTransform();
            if (Room* far = link->GetTargetRoom()) {
                Check(far == level.GetRoom(link->GetTargetRoomIndex()));
                Check(link->GetFarLink()->GetRoom() == far);
            }
            if (PortalDoor* door = link->GetDoor()) {
                Check(door->GetSide(0) != nullptr || door->GetSide(1) != nullptr);
            }
        }
        room.PortalTouchingBox(BBox(Vertex3(-150, -150, 0), Vertex3(150, 150, 50)));
        Vertex3 hit;
        for (const Vertex3& to : {Vertex3(150, 0, 20), Vertex3(-150, 0, 20), Vertex3(0, 150, 20),
                                  Vertex3(0, -150, 20)}) {
            room.PortalCrossed(Vertex3(0, 0, 20), to, &hit);
            room.UpdateDoors(game, to, 10.0f, 1000);
        }
        room.UpdateDoors(game, Vertex3(0, 0, 20), 1.0f, 100000);
    }
    // Drawing goes through every portal to the room depth: from the start room only.
    level.GetStartRoom()->Draw(renderer, Matrix(), BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 0);
    DropEvents(game.RealTimeQueue());
    DropEvents(game.GameTimeQueue());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ServeTemplates(world, text);
    std::istringstream in(text, std::ios::binary);
    std::unique_ptr<Level> level;
    try {
        level = std::make_unique<Level>(in, world.game.get(), "fuzz.lev");
    } catch (const ZelError&) {
        world.RemoveRoomFiles();
        return 0;
    }
    world.RemoveRoomFiles();
    Check(level->GetStartRoom() == level->GetRoom(level->GetStartRoomIndex()));
    Exercise(*world.game, *level);
    return 0;
}
