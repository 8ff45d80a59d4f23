// Doors: opening and closing times, an opener meeting a closing door, the pose of the door model
// in its portal, one door shared by the two links of a portal, the strict opening distance, and
// a closed door hiding the far room.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "actors/DoorDesc.h"
#include "actors/DoorState.h"
#include "core/InputFile.h"
#include "core/Matrix.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "stream/Event.h"
#include "tests/actors/ViewTestModels.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/Portal.h"
#include "world/ZelRoom.h"

namespace {

// Transformed points carry float rounding, so they are compared by distance, with a tolerance of a
// thousandth of a unit.
bool Near(const Vertex3& a, const Vertex3& b) {
    return (a - b).Length() < 1e-3f;
}

// Opening takes 300 ms; the closed pose has the model's portal at (3, 0, 4).
const char* kSlidingDoor =
    "[Info]\nType=Door\nRest=0.5\nRange=5\n"
    "[Stats]\nNumRooms=2\nNumAnims=3\n[Room1]\nRoom=door.zel\n[Room2]\nRoom=bare.zel\n"
    "[1]\nRoom=1\nFirstFrame=0\nLastFrame=1\nType=Opening\n"
    "[2]\nRoom=1\nFirstFrame=0\nLastFrame=0\nType=Closed\n"
    "[3]\nRoom=2\nFirstFrame=0\nLastFrame=0\nType=Open\n";

// Gives each test a game in a scratch directory with two door descriptions: slide.rof, whose
// opening is animated, and plain.rof, which has no animations. Tests either drive a DoorState
// directly or build a two-room level and reach the door through its portal links.
class DoorTest : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        // Culling, bounding and clipping are switched off so that the triangle counts in the
        // drawing test turn on the door alone.
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n"
                               "[Portals]\nRoomDepth=2\nCulling=0\nBounding=0\nClipping=0\n");
        const Vertex3 modelPortal(3, 0, 4);
        viewfix::WriteModel("door.zel", 300, &modelPortal);
        viewfix::WriteModel("bare.zel", 300, nullptr);
        roomfix::WriteTextFile("slide.rof", kSlidingDoor);
        roomfix::WriteTextFile("plain.rof", "[Info]\nType=Door\nRest=0.5\nRange=5\n");
        game_ = std::make_unique<Game>();
    }
    // Doors made in a test body are gone by now, but their timed steps may still be queued, such
    // as the end of an opening begun in the test's last line. They are dropped while the game
    // still exists.
    void TearDown() override { game_->GameTimeQueue().Clear(); }

    // The file must describe a door, since the result of the cast is used unchecked. The
    // description stays with the game's cache.
    DoorDesc& Desc(const char* file) {
        return *dynamic_cast<DoorDesc*>(game_->Assets().GetDescription(file));
    }

    void RunUntil(int32_t until) { testsupport::RunGameTimeUntil(*game_, until); }

    // Two box rooms joined through portal 1; `doors` is appended to both room sections, or to
    // the first only.
    std::unique_ptr<Level> TwoRooms(const std::string& door, bool bothSides, bool flipFirst) {
        // The portals sit on facing walls, +x of the first room and -x of the second, and both
        // carry the number 1 that the level text refers to.
        roomfix::BoxRoomPlan first;
        first.portals = {{1, roomfix::Wall::kPlusX}};
        roomfix::BoxRoomPlan second;
        second.portals = {{1, roomfix::Wall::kMinusX}};
        roomfix::WriteBlockFile("first.zel", *roomfix::BoxRoom(first));
        roomfix::WriteBlockFile("second.zel", *roomfix::BoxRoom(second));
        const std::string doorKey = door.empty() ? "" : "Door1=" + door + "\n";
        // Each call overwrites the same files. With "one.rof", both sides and the flip, room 1
        // gets Door1=one.rof and DoorFlip1=1, while room 2 gets only Door1=one.rof, so the two
        // sides see the door differently.
        roomfix::WriteTextFile("two.lev",
                               "[Level]\nStartRoom=1\nNumRooms=2\n"
                               "[Room1]\nTemplate=first.zel\nRoom1=2\nPortal1=1\n" +
                                   doorKey + (flipFirst ? "DoorFlip1=1\n" : "") +
                                   "[Room2]\nTemplate=second.zel\nRoom1=1\nPortal1=1\n" +
                                   (bothSides ? doorKey : ""));
        InputFile file("two.lev");
        return std::make_unique<Level>(file, game_.get(), "two.lev");
    }

    testsupport::ScopedWorkDir dir_{"doors"};
    std::unique_ptr<Game> game_;
};

// The plain door has no opening animation, so its opening is due to end at the moment it starts,
// yet the state is still opening until the queue has run.
TEST_F(DoorTest, OpensAtOnceAndClosesOnlyAfterRestAnd550Ms) {
    DoorState door(&Desc("plain.rof"), DoorState::kClosed, 2);
    EXPECT_TRUE(door.Open(*game_, 1000));
    EXPECT_EQ(door.GetState(), DoorState::kOpening);
    RunUntil(1001);
    EXPECT_EQ(door.GetState(), DoorState::kOpen);

    // Rest=0.5 is 500 ms, and 1000 + 500 + 550 = 2050. The wait must be exceeded, not just
    // reached, so 2050 is refused and 2051 accepted.
    EXPECT_FALSE(door.Close(*game_, 2050));
    EXPECT_EQ(door.GetState(), DoorState::kOpen);
    EXPECT_TRUE(door.Close(*game_, 2051));
    EXPECT_EQ(door.GetState(), DoorState::kClosing);
    EXPECT_EQ(door.GetAnimOrigin(), 2051);

    // An opener meeting a closing door only counts as a use.
    EXPECT_FALSE(door.Open(*game_, 2060));
    EXPECT_EQ(door.GetState(), DoorState::kClosing);
    EXPECT_EQ(door.GetLastUse(), 2060);
    RunUntil(2100);
    EXPECT_EQ(door.GetState(), DoorState::kClosed);
    EXPECT_TRUE(door.Open(*game_, 2100));
}

// The opening begun at 1000 ends at 1300. Running until 1300 leaves an event due at that very time
// waiting, so the door only turns open in the run until 1301.
TEST_F(DoorTest, OpeningLastsItsAnimation) {
    DoorState door(&Desc("slide.rof"), DoorState::kClosed, 2);
    EXPECT_TRUE(door.Open(*game_, 1000));
    RunUntil(1300);
    EXPECT_EQ(door.GetState(), DoorState::kOpening);
    RunUntil(1301);
    EXPECT_EQ(door.GetState(), DoorState::kOpen);
}

TEST_F(DoorTest, PoseCarriesThePortalOntoTheModelsPortal) {
    roomfix::BoxRoomPlan layout;
    layout.portals = {{1, roomfix::Wall::kPlusX}};
    const auto room = roomfix::BoxRoom(layout);
    const Portal& portal = *room->FindPortal(1);
    const Vertex3 centre = portal.GetMatrix().GetTranslation();
    // A second point, one unit along the portal's normal, is needed because the centre alone would
    // show the position but not which way the pose faces.
    const Vertex3 out = centre + portal.GetMatrix().GetZAxis();

    DoorState door(&Desc("slide.rof"), DoorState::kClosed, 2);
    const Portal& own = *Desc("slide.rof").GetRoom(1).model->FindPortal(1);
    const Vertex3 ownCentre = own.GetMatrix().GetTranslation();
    const Vertex3 ownNormal = own.GetMatrix().GetZAxis();
    ASSERT_TRUE(Near(ownCentre, Vertex3(3, 0, 4)));

    // The pose takes room coordinates to model coordinates: the doorway's centre lands on (3, 0,
    // 4). Flipping keeps that centre but sends the outward point to the opposite side of the
    // model's portal.
    const Matrix pose = door.GetPose(portal, false);
    EXPECT_TRUE(Near(pose.TransformPoint(centre), ownCentre));
    EXPECT_TRUE(Near(pose.TransformPoint(out), ownCentre + ownNormal));
    const Matrix flipped = door.GetPose(portal, true);
    EXPECT_TRUE(Near(flipped.TransformPoint(centre), ownCentre));
    EXPECT_TRUE(Near(flipped.TransformPoint(out), ownCentre - ownNormal));

    // The open pose's model has no portal; a door without animations has none at all.
    door.SetState(*game_, DoorState::kOpen);
    EXPECT_EQ(door.GetPose(portal, false), Matrix());
    const DoorState plain(&Desc("plain.rof"), DoorState::kClosed, 2);
    EXPECT_EQ(plain.GetPose(portal, false), Matrix());
}

TEST_F(DoorTest, BothSidesOfAPortalShareOneDoorOnlyWhenBothNameIt) {
    auto level = TwoRooms("plain.rof", true, false);
    PortalLink* near = level->GetRoom(1)->GetLink(1);
    PortalLink* far = level->GetRoom(2)->GetLink(1);
    ASSERT_NE(near->GetDoor(), nullptr);
    EXPECT_EQ(near->GetDoor(), far->GetDoor());
    // Side 0 is the link of room 1 and side 1 that of room 2. As both links hold the same door, a
    // change of state made through one is seen from the other.
    EXPECT_EQ(near->GetDoor()->GetSide(0), near);
    EXPECT_EQ(near->GetDoor()->GetSide(1), far);
    EXPECT_EQ(near->GetDoor()->GetFlag(), 2);
    EXPECT_EQ(near->GetDoor()->GetState(), DoorState::kClosed);

    // Here only room 1 names the door, and neither link gets one, not even the side that asked for
    // it.
    auto oneSided = TwoRooms("plain.rof", false, false);
    EXPECT_EQ(oneSided->GetRoom(1)->GetLink(1)->GetDoor(), nullptr);
    EXPECT_EQ(oneSided->GetRoom(2)->GetLink(1)->GetDoor(), nullptr);

    // A description of another kind is no door; a missing file fails the level.
    roomfix::WriteTextFile("bolt.rof", "[Info]\nType=Laser\n");
    EXPECT_EQ(TwoRooms("bolt.rof", true, false)->GetRoom(1)->GetLink(1)->GetDoor(), nullptr);
    EXPECT_THROW(TwoRooms("nothere.rof", true, false), std::exception);
}

TEST_F(DoorTest, OpenerMustBeStrictlyWithinRangePlusRadius) {
    auto level = TwoRooms("plain.rof", true, false);
    Room& room = *level->GetRoom(1);
    PortalLink& link = *room.GetLink(1);
    const Vertex3 centre = link.GetPortal()->GetMatrix().GetTranslation();
    // Range 5 + radius 1: exactly 6 away lets the door rest closed.
    EXPECT_FALSE(link.UpdateDoor(*game_, centre - Vertex3(6, 0, 0), 1.0f, 1000));
    EXPECT_EQ(link.GetDoor()->GetState(), DoorState::kClosed);
    // At 5.9 the opener is inside the limit of 5 + 1 = 6. This goes through the room, where the
    // check above asked the link directly, so both ways in are covered.
    room.UpdateDoors(*game_, centre - Vertex3(5.9f, 0, 0), 1.0f, 1000);
    EXPECT_EQ(link.GetDoor()->GetState(), DoorState::kOpening);
    EXPECT_FALSE(level->GetRoom(2)->GetLink(1)->UpdateDoor(*game_, centre, 1.0f, 1000));
}

TEST_F(DoorTest, ClosedDoorHidesTheFarRoomByItsType) {
    struct Case {
        const char* door;
        bool flipFirst;
        bool open;
        bool farDrawn;
    };
    // Neither description names a model, so a door adds no triangles of its own to the counts
    // compared below.
    roomfix::WriteTextFile("one.rof", "[Info]\nType=Door\nDoorType=1\n");
    roomfix::WriteTextFile("two.rof", "[Info]\nType=Door\nDoorType=2\n");
    const Case cases[] = {
        {"", false, false, true},          // no door
        {"one.rof", false, false, false},  // closed type 1
        {"one.rof", false, true, true},    // open type 1
        {"two.rof", false, false, false},  // closed type 2 seen from its unflipped side
        {"two.rof", true, false, true},    // ... and from its flipped side
    };
    // The triangle count of one room, measured in the first case and reused for the others; -1
    // means not measured yet. Reuse works because every case builds the same two boxes.
    int alone = -1;
    for (const Case& c : cases) {
        auto level = TwoRooms(c.door, true, c.flipFirst);
        Room& room = *level->GetRoom(1);
        // Only rows that name a door may ask for it to be open, as the link has none otherwise.
        if (c.open)
            room.GetLink(1)->GetDoor()->SetState(*game_, DoorState::kOpen);
        RecordingRenderer renderer(game_.get());
        const Matrix camera = room.GetZelRoom()->GetCamera()->GetMatrix();
        renderer.SetCamera(camera);
        room.Draw(renderer, camera, BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 0);
        const int drawn = renderer.TrianglesDrawn();
        if (alone < 0) {
            // Room 2 alone, to tell the far room's triangles apart.
            RecordingRenderer other(game_.get());
            level->GetRoom(2)->Draw(other, camera, BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 1);
            alone = other.TrianglesDrawn();
            ASSERT_GT(alone, 0);
        }
        // Both rooms are alike, so seeing the far one doubles the count. If one room had 10
        // triangles, the limit would be 19: a hidden far room gives 10 and fails it, a visible one
        // gives 20 and passes.
        EXPECT_EQ(drawn > 2 * alone - 1, c.farDrawn) << c.door << " " << c.flipFirst;
    }
}

}  // namespace
