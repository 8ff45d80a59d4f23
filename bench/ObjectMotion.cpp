// Collision prediction of one moving world object in a box room with a portal: the sweep of its
// box along the next 250 ms of motion against the room, the room behind the portal and the
// end-position overlap test, with and without a contact on the way.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "actors/ObjDesc.h"
#include "actors/WorldObject.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "stream/Event.h"
#include "tests/support/RoomFixtures.h"

namespace {

class CrateDesc : public ObjDesc {
public:
    explicit CrateDesc(Game& game) : ObjDesc(EmptyIni(), game) { eyeOffset_ = Vertex3(0, 0, 5); }
    float GetWidth() const override { return 4.0f; }
    float GetHeight() const override { return 6.0f; }

private:
    static const fwini& EmptyIni() {
        static std::istringstream text("");
        static fwini ini(text);
        return ini;
    }
};

class Crate : public WorldObject {
public:
    Crate(ObjDesc* desc, const Location4D& location) : WorldObject(desc, location, 0, 0) {}
};

struct MotionWorld {
    MotionWorld() {
        setenv("ZEL_NO_DIALOGS", "1", 1);
        roomfix::WriteThreeRoomLevel("bench.lev", {});
        roomfix::WriteTextFile("bench.LOB", "[Room1]\nObjCount=0\n");
        roomfix::WriteTextFile("Preferences.ini",
                               "[Nodes]\nFloorAngle=30\n[Physics]\nCollision=1\nDrag=0\n");
        game = std::make_unique<Game>();
        game->Loader().SetLevelFileName("bench.lev");
        if (game->Loader().LoadLevel() != 1)
            std::abort();
        game->RealTimeQueue().Clear();
        desc = std::make_unique<CrateDesc>(*game);
    }
    ~MotionWorld() {
        game->GameTimeQueue().Clear();
        desc.reset();
        game.reset();
    }

    // A registered crate in room 1 standing just above the floor, moving with the velocity,
    // its next update due 250 ms after time 1000.
    Crate* Place(const Vertex3& position, const Vertex3& velocity) {
        Location4D location;
        location.SetRoomID(1);
        location.SetPosition(position, 1000);
        location.velocity = velocity;
        location.nextUpdateTime = 1250;
        auto made = std::make_unique<Crate>(desc.get(), location);
        Crate* crate = made.get();
        crate->GetLocation().owner = crate;
        game->Objects().AddObject(game->GetLevel()->GetRoom(1), std::move(made));
        return crate;
    }

    testsupport::ScopedWorkDir dir{"bench-motion"};
    std::unique_ptr<Game> game;
    std::unique_ptr<CrateDesc> desc;
};

void BM_PredictFreeMotion(benchmark::State& state) {
    MotionWorld world;
    Crate* crate = world.Place({-20, -10, 0.01f}, {0.01f, 0.004f, 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(crate->Update(*world.game, 1000));
    if (!world.game->GameTimeQueue().Empty())
        state.SkipWithError("free motion predicted an event");
}
BENCHMARK(BM_PredictFreeMotion);

void BM_PredictWallContact(benchmark::State& state) {
    MotionWorld world;
    // 1 unit from the +y wall at 0.01 per ms: a contact 100 ms ahead, posted as an event.
    Crate* crate = world.Place({0, 97, 0.01f}, {0.002f, 0.01f, 0});
    EventQueue& queue = world.game->GameTimeQueue();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crate->Update(*world.game, 1000));
        auto check = queue.PopDue(1101);
        if (check == nullptr) {
            state.SkipWithError("no contact predicted");
            break;
        }
    }
}
BENCHMARK(BM_PredictWallContact);

}  // namespace
