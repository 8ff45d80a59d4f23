// World objects moving through a level of three box rooms joined along x: falling onto the
// floor, contacts with walls at their predicted times, portal crossings into the next room.
#include <gtest/gtest.h>

#include <cstdlib>

#include "WorldObjectTestSupport.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "render/Preferences.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"

using motiontest::Box;
using motiontest::BoxDesc;
using motiontest::RunGameTime;

namespace {

class ObjectMotion : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        // Rooms of 200 x 200 x 100 centred on their floor; room 1 opens at +x into room 2.
        roomfix::WriteThreeRoomLevel("test.lev", {});
        roomfix::WriteTextFile("test.LOB", "[Room1]\nObjCount=0\n");
        roomfix::WriteTextFile("Preferences.ini",
                               "[Nodes]\nFloorAngle=30\n"
                               "[Physics]\nCollision=1\nGravity=0\nDrag=0\n");
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("test.lev");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->RealTimeQueue().Clear();
        desc_ = std::make_unique<BoxDesc>(*game_, 4.0f, 6.0f, Vertex3(0, 0, 1));
    }
    void TearDown() override {
        game_->GameTimeQueue().Clear();
        for (int32_t id : boxIds_)
            game_->Objects().RemoveObject(id);  // false for one removed already
        desc_.reset();
        game_.reset();
    }

    Room& RoomAt(int index) { return *game_->GetLevel()->GetRoom(index); }

    // A registered box in room 1 at the time, moving with the velocity; its first update is
    // scheduled 10 ms later.
    Box* Launch(const Vertex3& position, const Vertex3& velocity, int32_t time) {
        Location4D location;
        location.SetRoomID(1);
        location.SetPosition(position, time);
        location.velocity = velocity;
        auto made = std::make_unique<Box>(desc_.get(), location);
        Box* box = made.get();
        box->GetLocation().owner = box;
        boxIds_.push_back(game_->Objects().AddObject(&RoomAt(1), std::move(made)));
        ScheduleObjectUpdate(*game_, box->GetLocation(), time, time + 10);
        return box;
    }

    testsupport::ScopedWorkDir dir_{"motion"};
    std::unique_ptr<Game> game_;
    std::unique_ptr<BoxDesc> desc_;
    std::vector<int32_t> boxIds_;
};

TEST_F(ObjectMotion, FallingBoxLandsOnTheFloorAndComesToRest) {
    game_->Prefs().SetDouble(kPrefGravity, 1e-4);
    game_->Prefs().SetDouble(kPrefDrag, 0.004);
    Box* box = Launch({0, 0, 10}, {0, 0, 0}, 1000);
    RunGameTime(*game_, 1000, 3000);

    ASSERT_FALSE(box->hits.empty());
    const Box::Hit& landing = box->hits.front();
    EXPECT_EQ(landing.hit.normal, Vertex3(0, 0, 1));
    // Free fall through 10 units at 1e-4 (slowed a little by the air's drag): about 450 ms.
    EXPECT_GT(landing.time, 1400);
    EXPECT_LT(landing.time, 1600);
    const Location4D& location = box->GetLocation();
    EXPECT_NEAR(location.GetPositionAt(3000).z, 0.001f, 1e-4f);
    EXPECT_EQ(location.velocity, Vertex3());
    EXPECT_EQ(location.acceleration, Vertex3());
    EXPECT_TRUE(game_->GameTimeQueue().Empty());
    EXPECT_EQ(box->GetFloorMesh() != nullptr, true);
}

TEST_F(ObjectMotion, SlidingOnTheFloorKeepsItsContact) {
    game_->Prefs().SetDouble(kPrefGravity, 1e-4);
    game_->Prefs().SetDouble(kPrefDrag, 0.004);
    Box* box = Launch({20, -40, 0.5f}, {0, 0, 0}, 1000);
    RunGameTime(*game_, 1000, 2000);
    ASSERT_EQ(box->hits.size(), 1u);
    ASSERT_NE(box->GetFloorMesh(), nullptr);

    // Pushed along x: the remembered floor triangle is found again under the box at every
    // update, so it never falls off and touches the floor anew.
    box->GetLocation().drivenVelocity = Vertex3(0.00004f, 0, 0);
    ScheduleObjectUpdate(*game_, box->GetLocation(), 2000, 2010);
    RunGameTime(*game_, 2000, 3000);
    const Vertex3 position = box->GetLocation().GetPositionAt(3000);
    EXPECT_EQ(box->hits.size(), 1u);
    EXPECT_GT(position.x, 23.0f);
    EXPECT_NEAR(position.z, 0.001f, 1e-4f);
    EXPECT_GT(box->GetFloorContactTime(), 2800);
}

TEST_F(ObjectMotion, WallContactIsCheckedAtItsPredictedTime) {
    // Box front at y 52, the +y wall at 100: contact after 48 units at 0.01 per ms.
    Box* box = Launch({0, 50, 10}, {0, 0.01f, 0}, 1000);
    RunGameTime(*game_, 1000, 7000);
    ASSERT_EQ(box->hits.size(), 1u);
    EXPECT_GE(box->hits[0].time, 5799);
    EXPECT_LE(box->hits[0].time, 5800);
    EXPECT_EQ(box->hits[0].hit.normal, Vertex3(0, -1, 0));
    EXPECT_NEAR(box->hits[0].hit.position.y, 98.0f, 1e-3f);
    // The predicted contact reached the steering with every update that saw it.
    bool steeredWithHit = false;
    for (const auto& call : box->steers)
        steeredWithHit = steeredWithHit || call.withHit;
    EXPECT_TRUE(steeredWithHit);
}

TEST_F(ObjectMotion, NearContactIsHandledAtOnceAndAStillObjectsIsDropped) {
    // 0.3 ms of travel from the wall: handled inside the update that predicts it.
    Box* near = Launch({0, 97.997f, 10}, {0, 0.01f, 0}, 1000);
    ASSERT_EQ(near->hits.size(), 1u);
    EXPECT_EQ(near->hits[0].time, 1000);

    // Touching the wall without moving: nothing to check.
    Box* still = Launch({0, 97.9995f, 10}, {0, 0, 0}, 1000);
    EXPECT_TRUE(still->hits.empty());
}

TEST_F(ObjectMotion, UpdateDueBeforeNowIsNotSweptButSteers) {
    Box* box = Launch({0, 97.997f, 10}, {0, 0.01f, 0}, 1000);
    box->hits.clear();
    box->steers.clear();
    box->GetLocation().nextUpdateTime = 900;
    box->Update(*game_, 1000);
    EXPECT_TRUE(box->hits.empty());
    ASSERT_EQ(box->steers.size(), 1u);
    EXPECT_FALSE(box->steers[0].withHit);
}

TEST_F(ObjectMotion, PortalCrossingMovesTheObjectIntoTheFarRoom) {
    for (bool collision : {true, false}) {
        SCOPED_TRACE(collision);
        game_->Prefs().SetFlag(kPrefCollision, collision);
        // The eye (1 above the position) reaches the portal plane at x 100 after 2000 ms.
        Box* box = Launch({80, 0, 10}, {0.01f, 0, 0}, 1000);
        const PortalLink* link = RoomAt(1).FindPortalLink(1);
        ASSERT_NE(link, nullptr);
        RunGameTime(*game_, 1000, 3001);

        const Location4D& location = box->GetLocation();
        EXPECT_EQ(location.GetRoomID(), 2);
        EXPECT_TRUE(RoomAt(2).ContainsObject(box));
        EXPECT_FALSE(RoomAt(1).ContainsObject(box));
        // Put 0.01 back along the portal's axis from the crossing (the axis points into the
        // room), then carried into the far room with its velocity.
        const Matrix toFar = link->GetTransform();
        const Vertex3 expected = toFar.TransformPoint(Vertex3(99.99f, 0, 10));
        const Vertex3 position = location.GetPosition();
        EXPECT_NEAR(position.x, expected.x, 1e-3f);
        EXPECT_NEAR(position.y, expected.y, 1e-3f);
        EXPECT_NEAR(position.z, expected.z, 1e-3f);
        const Vertex3 velocity = toFar.RotateVector(Vertex3(0.01f, 0, 0));
        EXPECT_NEAR(location.velocity.x, velocity.x, 1e-6f);
        EXPECT_NEAR(location.velocity.y, velocity.y, 1e-6f);
        EXPECT_GE(location.GetTime(), 3000);
        EXPECT_LE(location.GetTime(), 3001);
        EXPECT_TRUE(box->hits.empty());
        game_->GameTimeQueue().Clear();
    }
}

TEST_F(ObjectMotion, WithoutCollisionObjectsPassThroughWalls) {
    game_->Prefs().SetFlag(kPrefCollision, false);
    Box* box = Launch({0, 50, 10}, {0, 0.01f, 0}, 1000);
    RunGameTime(*game_, 1000, 7000);
    EXPECT_TRUE(box->hits.empty());
    EXPECT_GT(box->GetLocation().GetPositionAt(7000).y, 100.0f);
    EXPECT_EQ(box->GetLocation().GetRoomID(), 1);
}

// A level of two rooms whose portal holds a closed door (both sides name it): a panel as large as
// the opening.
class DoorMotion : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        WritePanelModel("panel.zel");
        roomfix::WriteTextFile("panel.rof",
                               "[Info]\nType=Door\nRest=0.5\nRange=5\n"
                               "[Stats]\nNumRooms=1\nNumAnims=1\n[Room1]\nRoom=panel.zel\n"
                               "[1]\nRoom=1\nFirstFrame=0\nLastFrame=0\nType=Closed\n");
        roomfix::BoxRoomPlan first;
        first.portals = {{1, roomfix::Wall::kPlusX}};
        roomfix::BoxRoomPlan second;
        second.portals = {{1, roomfix::Wall::kMinusX}};
        roomfix::WriteBlockFile("first.zel", *roomfix::BoxRoom(first));
        roomfix::WriteBlockFile("second.zel", *roomfix::BoxRoom(second));
        roomfix::WriteTextFile("door.lev",
                               "[Level]\nStartRoom=1\nNumRooms=2\n"
                               "[Room1]\nTemplate=first.zel\nRoom1=2\nPortal1=1\nDoor1=panel\n"
                               "[Room2]\nTemplate=second.zel\nRoom1=1\nPortal1=1\nDoor1=panel\n");
        roomfix::WriteTextFile("door.LOB", "[Room1]\nObjCount=0\n");
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n[Nodes]\nFloorAngle=30\n"
                               "[Physics]\nCollision=1\nGravity=0\nDrag=0\n");
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("door.lev");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->RealTimeQueue().Clear();
        desc_ = std::make_unique<BoxDesc>(*game_, 4.0f, 6.0f, Vertex3(0, 0, 1));
    }
    void TearDown() override {
        game_->GameTimeQueue().Clear();
        desc_.reset();
        game_.reset();
    }

    // The door model: a panel of the room portal's size (60 wide, 80 high) that is also the
    // model's own portal, so that the closed door fills the opening.
    static void WritePanelModel(const std::string& path) {
        const Vertex3 corner(0, 0, 0), up(0, 0, 80), along(60, 0, 0);
        auto objects = std::make_unique<DrawableList>();
        objects->Append(roomfix::Quad(corner, up, along, -1, {1, 1, 1}));
        auto portals = std::make_unique<DrawableList>();
        portals->Append(
            std::make_unique<Portal>(roomfix::Quad(corner, up, along, -1, {1, 1, 1}), 1));
        const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                            std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                            std::make_unique<TextureList>(std::vector<std::string>{}),
                            std::move(portals), std::make_unique<LightmapList>(),
                            std::make_unique<DrawableList>());
        roomfix::WriteBlockFile(path, model);
    }

    testsupport::ScopedWorkDir dir_{"door-motion"};
    std::unique_ptr<Game> game_;
    std::unique_ptr<BoxDesc> desc_;
};

TEST_F(DoorMotion, ClosedDoorStopsTheObjectInThePortal) {
    Room& first = *game_->GetLevel()->GetRoom(1);
    ASSERT_NE(first.FindPortalLink(1), nullptr);
    ASSERT_NE(first.FindPortalLink(1)->GetDoor(), nullptr);
    Location4D location;
    location.SetRoomID(1);
    location.SetPosition({80, 0, 10}, 1000);
    location.velocity = Vertex3(0.01f, 0, 0);
    auto made = std::make_unique<Box>(desc_.get(), location);
    Box* box = made.get();
    box->GetLocation().owner = box;
    game_->Objects().AddObject(&first, std::move(made));
    ScheduleObjectUpdate(*game_, box->GetLocation(), 1000, 1010);
    RunGameTime(*game_, 1000, 4000);

    // The box's front reaches the door at x 100 after 18 units.
    ASSERT_EQ(box->hits.size(), 1u);
    EXPECT_GE(box->hits[0].time, 2799);
    EXPECT_LE(box->hits[0].time, 2800);
    EXPECT_NEAR(box->hits[0].hit.normal.x, -1.0f, 1e-4f);
    EXPECT_EQ(box->GetLocation().GetRoomID(), 1);
    EXPECT_TRUE(first.ContainsObject(box));
    game_->Objects().RemoveObject(box->GetId());
}

TEST_F(ObjectMotion, RemovedObjectsEventsDoNothing) {
    Box* box = Launch({0, 50, 10}, {0, 0.01f, 0}, 1000);
    const int32_t id = box->GetId();
    EXPECT_FALSE(game_->GameTimeQueue().Empty());
    ASSERT_TRUE(game_->Objects().RemoveObject(id));
    // The pending update and any contact check find no object under the id.
    RunGameTime(*game_, 1000, 7000);
    EXPECT_TRUE(game_->GameTimeQueue().Empty());
}

}  // namespace
