#pragma once
// A small running world for the bolt, destroyable and object-file tests: three box rooms in a
// row (room 1's +x wall has the portal to room 2; its other walls are solid, at x = -100 and
// y = +-100, floor z = 0, ceiling z = 100), description files written on the spot, and the game
// time driven by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "actors/ObjectEvents.h"
#include "actors/ObjectsIn.h"
#include "actors/WorldObject.h"
#include "core/Matrix.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "platform/Clock.h"
#include "stream/Event.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace projfix {

// A closed box from (-w/2, -w/2, 0) to (w/2, w/2, h) as a model room without anchors.
inline std::unique_ptr<ZelRoom> BoxModel(float w, float h) {
    using roomfix::Quad;
    const float r = w / 2;
    const Vertex3 colour(1, 1, 1);
    auto objects = std::make_unique<DrawableList>();
    objects->Append(Quad({-r, -r, 0}, {0, w, 0}, {w, 0, 0}, -1, colour));
    objects->Append(Quad({-r, -r, h}, {w, 0, 0}, {0, w, 0}, -1, colour));
    objects->Append(Quad({-r, -r, 0}, {w, 0, 0}, {0, 0, h}, -1, colour));
    objects->Append(Quad({-r, r, 0}, {0, 0, h}, {w, 0, 0}, -1, colour));
    objects->Append(Quad({-r, -r, 0}, {0, 0, h}, {0, w, 0}, -1, colour));
    objects->Append(Quad({r, -r, 0}, {0, w, 0}, {0, 0, h}, -1, colour));
    return std::make_unique<ZelRoom>(
        std::move(objects), std::make_unique<LightList>(),
        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
        std::make_unique<TextureList>(std::vector<std::string>{}), std::make_unique<DrawableList>(),
        std::make_unique<LightmapList>(), std::make_unique<DrawableList>());
}

// Descriptions used by the tests; each test may add its own files before the world starts.
inline std::map<std::string, std::string> BaseDescriptions() {
    return {
        {"SOLDIER.ROF",
         "[Info]\nType=Troop\nWidth=4\nHeight=7\n[Weapons]\n1=Bolt.rof\n"
         "[Stats]\nNumRooms=1\nNumAnims=0\n[Room1]\nRoom=model.zel\n"},
        {"CRATE.ROF",
         "[Info]\nType=Destroyable\nWidth=4\nHeight=7\nHits=20\n"
         "[Stats]\nNumRooms=1\nNumAnims=4\n[Room1]\nRoom=model.zel\n"
         "[1]\nRoom=1\nType=1\n[2]\nRoom=1\nType=2\n[3]\nRoom=1\nType=3\n[4]\nRoom=1\nType=4\n"},
        {"WRECK.ROF",
         "[Info]\nType=Destroyable\nHits=20\nCorpse=yes\n"
         "[Stats]\nNumRooms=1\nNumAnims=4\n[Room1]\nRoom=model.zel\n"
         "[1]\nRoom=1\nType=1\n[2]\nRoom=1\nType=2\n[3]\nRoom=1\nType=3\n[4]\nRoom=1\nType=4\n"},
        {"BOLT.ROF", "[Info]\nType=Laser\n[Stats]\nDamage=10\nSpeed=0.5\nImpact=None\n"},
        {"PASSER.ROF", "[Info]\nType=Laser\n[Stats]\nDamage=0\nSpeed=0.5\nImpact=None\n"},
        {"BOUNCER.ROF",
         "[Info]\nType=Laser\n[Stats]\nDamage=10\nSpeed=0.5\nBounceCount=2\nImpact=Sparks.rof\n"},
        {"SPARKS.ROF",
         "[Info]\nType=Impact\n[Stats]\nShardCount=3\nShardTypes=1\nDispersion=1\n"
         "Type1=Shard.rof\n"},
        {"SHARD.ROF",
         "[Info]\nType=Laser\n[Stats]\nDamage=1\nSpeed=0.001\nLifeTime=5000\nImpact=None\n"},
        {"DOOR.ROF", "[Info]\nType=Door\n"},
    };
}

// Writes into the working folder the three box rooms without lights and their level "test.lev"
// (room 1 opening at +x into room 2, room 2 at +x into room 3), its object file with the given
// text, the model "model.zel" and the base descriptions.
inline void WriteLevelFiles(const std::string& objectFile = "") {
    roomfix::BoxRoomPlan layout;
    layout.lights = false;
    roomfix::WriteThreeRoomLevel("test.lev", layout);
    roomfix::WriteBlockFile("model.zel", *BoxModel(4, 7));
    roomfix::WriteTextFile("test.LOB", objectFile);
    for (const auto& [name, text] : BaseDescriptions()) {
        roomfix::WriteTextFile(name, text);
    }
}

class World {
public:
    // Writes the rooms, the level "test.lev" with the object file text and the descriptions,
    // then loads the level into a fresh Game.
    World(const std::string& tag, const std::string& objectFile,
          const std::map<std::string, std::string>& extraFiles = {})
        : dir_("actors-" + tag) {
        WriteLevelFiles(objectFile);
        for (const auto& [name, text] : extraFiles) {
            roomfix::WriteTextFile(name, text);
        }
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("test.lev");
        loaded_ = game_->Loader().LoadLevel() == 1;
    }

    ~World() {
        game_->GameTimeQueue().Clear();
        game_->RealTimeQueue().Clear();
    }

    bool Loaded() const { return loaded_; }
    Game& game() { return *game_; }
    Level& level() { return *game_->GetLevel(); }
    Room& room(int n) { return *level().GetRoom(n); }

    // Runs game time up to `until` in frames of one millisecond.
    void RunUntil(int32_t until) { testsupport::RunGameTimeUntil(*game_, until); }

    // Runs the real-time events posted so far (the object file's additions).
    void RunRealTime() {
        testsupport::RunRealTimeUntil(*game_, static_cast<int32_t>(platform::NowMs()) + 1);
    }

    // Adds the object to room n at time t through its add-object event; returns its id.
    // The world takes the new object over.
    int32_t Add(WorldObject* object, int n, int32_t t, int32_t removal = -1) {
        auto event = MakeEvent<AddObjectEvent>(std::unique_ptr<WorldObject>(object), &room(n), 0,
                                               level().GetSerial());
        event->SetRemovalTime(removal);
        int32_t id = WorldObject::kUnregisteredId;
        event->SetCallback([](int32_t added, intptr_t into,
                              int32_t) { *reinterpret_cast<int32_t*>(into) = added; },
                           reinterpret_cast<intptr_t>(&id));
        game_->GameTimeQueue().Post(t, std::move(event));
        RunUntil(t + 1);
        return id;
    }

    // A placement in room n at the point, facing -y, moving with the velocity, at time t.
    static Location4D At(int n, const Vertex3& point, const Vertex3& velocity = Vertex3(),
                         int32_t t = 0) {
        Location4D location;
        location.SetRoomID(n);
        location.SetPosition(point, t);
        location.velocity = velocity;
        return location;
    }

    // Number of objects of the given type in room n.
    int CountInRoom(int n, int type) {
        int count = 0;
        for (WorldObject* object : ObjectsIn(room(n))) {
            count += object->GetType() == type ? 1 : 0;
        }
        return count;
    }

private:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};
    testsupport::ScopedWorkDir dir_;
    std::unique_ptr<Game> game_;
    bool loaded_ = false;
};

}  // namespace projfix
