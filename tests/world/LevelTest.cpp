// Levels read from level files and single room files: rooms, links, transforms, crossings,
// lifetimes of the events a load posts, and errors.
#include <gtest/gtest.h>

#include <fstream>

#include "RecordingRenderer.h"
#include "RoomFixtures.h"
#include "core/BBox.h"
#include "core/InputFile.h"
#include "core/ZelError.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "stream/LevelLifetime.h"
#include "world/Portal.h"
#include "world/TextureLoadEvent.h"
#include "world/ZelRoom.h"

namespace {

// The InputFile is a local that dies on return, so the tests use the level after its file object
// is gone. The name goes in a second time because the level quotes it in its error messages.
std::unique_ptr<Level> LoadLevel(const std::string& name) {
    InputFile file(name);
    return std::make_unique<Level>(file, nullptr, name);
}

// Gives back the message of the ZelError that loading throws. Other exception types are not caught
// here and fail the test that called it.
std::string LevelError(const std::string& name) {
    try {
        // The returned level is dropped at once, since just the failure matters here.
        LoadLevel(name);
    } catch (const ZelError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Level, ThreeRoomsLinkedThroughTheirPortals) {
    roomfix::ScopedWorkDir dir("level");
    roomfix::WriteThreeRoomLevel("test.lev", {});
    auto level = LoadLevel("test.lev");
    // An ASSERT, because the lines below dereference rooms 1 to 3 and would crash on a shorter
    // level.
    ASSERT_EQ(level->GetRoomCount(), 3);
    EXPECT_EQ(level->GetLevelId(), 7);
    EXPECT_EQ(level->GetStartRoom(), level->GetRoom(1));
    // Room numbers start at 1, so 0 and 4 lie just outside the three rooms; both give null instead
    // of throwing.
    EXPECT_EQ(level->GetRoom(0), nullptr);
    EXPECT_EQ(level->GetRoom(4), nullptr);
    EXPECT_EQ(level->GetRoom(1)->GetName(), "First");
    EXPECT_EQ(level->GetRoom(3)->GetName(), "room3.zel");

    Room* middle = level->GetRoom(2);
    ASSERT_EQ(middle->GetLinkCount(), 2);
    EXPECT_EQ(middle->FindPortalLink(1)->GetTargetRoom(), level->GetRoom(1));
    EXPECT_EQ(middle->FindPortalLink(2)->GetTargetRoom(), level->GetRoom(3));
    // The two links describe one opening from its two sides, so the far link must be the very
    // object that room 3 holds, not an equal copy.
    EXPECT_EQ(middle->FindPortalLink(2)->GetFarLink(), level->GetRoom(3)->FindPortalLink(1));

    // Room 2 lies 200 units along x from room 1: its centre seen from room 1.
    const Matrix t = level->GetRoom(1)->FindPortalLink(1)->GetTransform();
    EXPECT_TRUE(t.TransformPoint(Vertex3(200, 0, 50)).IsEqual(Vertex3(0, 0, 50)));
    // The transform turns room 1 coordinates into room 2 coordinates. A point on the shared portal
    // has x = 100 here and 100 - 200 = -100 there, which is the opposite wall of room 2.
    EXPECT_TRUE(t.TransformPoint(Vertex3(100, 0, 40)).IsEqual(Vertex3(-100, 0, 40)));
}

TEST(Level, PortalCrossingsGoOutwardsAndReachThePlane) {
    roomfix::ScopedWorkDir dir("crossing");
    roomfix::WriteThreeRoomLevel("test.lev", {});
    auto level = LoadLevel("test.lev");
    Room* first = level->GetRoom(1);
    Vertex3 point;
    // The result is the number of the portal crossed, with 0 for none. Going from x = 90 to x =
    // 110 passes the portal's plane at x = 100, and the point of crossing is handed back through
    // the pointer.
    EXPECT_EQ(first->PortalCrossed({90, 0, 20}, {110, 0, 20}, &point), 1);
    EXPECT_TRUE(point.IsEqual(Vertex3(100, 0, 20)));
    // The same segment walked backwards comes in through the portal, which does not count as
    // leaving the room.
    EXPECT_EQ(first->PortalCrossed({110, 0, 20}, {90, 0, 20}, &point), 0);
    // A move that stops short of the portal's plane has not crossed it.
    EXPECT_EQ(first->PortalCrossed({90, 0, 20}, {99, 0, 20}, &point), 0);
    // The box reaches from x = 95 to x = 105 and so straddles the portal's plane; no movement is
    // involved in this test.
    BBox box(Vertex3(95, -5, 0), Vertex3(105, 5, 10));
    EXPECT_EQ(first->PortalTouchingBox(box), 1);
}

TEST(Level, LinksThatLeadNowhere) {
    roomfix::ScopedWorkDir dir("nowhere");
    roomfix::BoxRoomSpec shape;
    // The portal numbers 1 and 3 leave a gap at 2, so the link table gets an unused slot.
    shape.portals = {{1, roomfix::Wall::kPlusX}, {3, roomfix::Wall::kMinusX}};
    roomfix::WriteBlockFile("a.zel", *roomfix::BoxRoom(shape));
    // Portal 1 leads nowhere, portal 3 to a room that does not exist.
    roomfix::WriteTextFile("x.lev",
                           "[Level]\nStartRoom=1\nNumRooms=1\n[Room1]\nTemplate=a.zel\n"
                           "Room1=0\nRoom3=9\nPortal3=1\n");
    auto level = LoadLevel("x.lev");
    Room* room = level->GetRoom(1);
    // The count follows the highest portal number, not the number of portals: two portals numbered
    // 1 and 3 give 3 slots. Code that walks the links must therefore expect null entries.
    EXPECT_EQ(room->GetLinkCount(), 3);
    // Room1=0 makes no link at all, so this slot looks the same as slot 2, for which there is no
    // portal.
    EXPECT_EQ(room->GetLink(1), nullptr);
    EXPECT_EQ(room->GetLink(2), nullptr);
    ASSERT_NE(room->GetLink(3), nullptr);
    // Room3=9 lies beyond NumRooms=1. The link is still made, but without a target room, so having
    // a link does not prove there is a room behind it.
    EXPECT_EQ(room->GetLink(3)->GetTargetRoom(), nullptr);
    EXPECT_TRUE(room->GetLink(3)->GetTransform() == Matrix());
    // The move goes out through the wall of portal 3, yet a portal without a room behind it cannot
    // be crossed. Null is accepted when the caller does not want the point.
    EXPECT_EQ(room->PortalCrossed({-90, 0, 20}, {-110, 0, 20}, nullptr), 0);
}

TEST(Level, SharedTemplatesAreReadOnce) {
    roomfix::ScopedWorkDir dir("shared");
    roomfix::BoxRoomSpec shape;
    shape.portals = {{1, roomfix::Wall::kPlusX}, {2, roomfix::Wall::kMinusX}};
    roomfix::WriteBlockFile("hall.zel", *roomfix::BoxRoom(shape));
    roomfix::WriteTextFile("two.lev",
                           "[Level]\nStartRoom=2\nNumRooms=2\n"
                           "[Room1]\nTemplate=hall.zel\nRoom1=2\nPortal1=2\n"
                           "[Room2]\nTemplate=hall.zel\nRoom2=1\nPortal2=1\n");
    auto level = LoadLevel("two.lev");
    // Both rooms name hall.zel, so one template entry serves them and the pointers below are
    // equal. A change made to the ZelRoom through one room shows in the other.
    EXPECT_EQ(level->Templates().size(), 1u);
    EXPECT_EQ(level->GetRoom(1)->GetZelRoom(), level->GetRoom(2)->GetZelRoom());
    EXPECT_EQ(level->GetStartRoom(), level->GetRoom(2));
}

TEST(Level, BrokenLevelFiles) {
    roomfix::ScopedWorkDir dir("broken");
    // A valid template, so that the StartRoom=2 case fails on its room number and not on a missing
    // file.
    roomfix::WriteBlockFile("a.zel", *roomfix::BoxRoom({}));
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first of them and the file would be one byte long.
    roomfix::WriteTextFile("notroom.zel", std::string("\x09\0\0\0\1\0\0\0\0\0\0\0", 12));
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[Level]\nStartRoom=1\nNumRooms=1\n[Room1]\nName=x\n",
         "Missing template name in level ini."},
        {"[Level]\nStartRoom=1\nNumRooms=1\n[Room1]\nTemplate=gone.zel\n",
         "Can't open file for input: gone.zel"},
        {"[Level]\nStartRoom=1\nNumRooms=1\n[Room1]\nTemplate=notroom.zel\n",
         "Not a zel room file."},
        {"[Level]\nStartRoom=2\nNumRooms=1\n[Room1]\nTemplate=a.zel\n",
         "Bad StartRoom 2 in level file bad.lev."},
        {"[Level]\nStartRoom=0\nNumRooms=0\n", "Bad StartRoom 0 in level file bad.lev."},
        {"[Level]\nStartRoom=1\nNumRooms=-4\n", "Bad NumRooms -4 in level file bad.lev."},
    };
    // The cases reuse one file name, each overwriting the last, which is why the expected messages
    // can all quote bad.lev. The trace shows which text failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        roomfix::WriteTextFile("bad.lev", c.text);
        EXPECT_EQ(LevelError("bad.lev"), c.expected);
    }
}

// The level is built straight from a room in memory, so no work directory is needed. The name
// passed in becomes the template's key, and portal 1 of the shape ends up without a link.
TEST(Level, SingleRoomLevel) {
    roomfix::BoxRoomSpec shape;
    shape.portals = {{1, roomfix::Wall::kPlusX}};
    Level level(roomfix::BoxRoom(shape), "one.zel");
    ASSERT_EQ(level.GetRoomCount(), 1);
    EXPECT_EQ(level.GetStartRoom(), level.GetRoom(1));
    EXPECT_EQ(level.GetRoom(1)->FindPortalLink(1), nullptr);
    EXPECT_EQ(level.Templates().count("one.zel"), 1u);
}

TEST(Level, EventsOfAGoneLevelDoNothing) {
    roomfix::ScopedWorkDir dir("lifetime");
    roomfix::WriteSolidTga("tga/wall.tga", 8, 8, 1, 2, 3);
    roomfix::BoxRoomSpec shape;
    shape.textures = {"wall.tga"};
    shape.wallTexture = 0;
    // Declared before the level so that it is destroyed after it; both events also keep a pointer
    // to it.
    RecordingRenderer renderer;
    auto level = std::make_unique<Level>(roomfix::BoxRoom(shape), "a.zel");
    // A borrowed pointer: the level's template table owns the room, so it dangles once the level
    // is reset.
    ZelRoom* room = level->Templates().begin()->second.get();
    auto* live = new TextureLoadEvent(room, level->GetSerial(), &renderer, false);
    // Has to be made while the level lives, because the room and the serial are both taken from
    // it. It is run after the level is gone.
    auto* late = new TextureLoadEvent(room, level->GetSerial(), &renderer, true);
    live->Execute();
    delete live;
    EXPECT_TRUE(room->TexturesLoaded());
    // Taken after the first event has run, so that an upload by the second one would show as a
    // higher count.
    const int uploads = renderer.Count("CreateTexture");
    EXPECT_TRUE(LevelLifetime::IsAlive(level->GetSerial()));
    // Copied out now, since the level cannot be asked for its serial after the reset.
    const uint64_t serial = level->GetSerial();
    level.reset();
    EXPECT_FALSE(LevelLifetime::IsAlive(serial));
    late->Execute();  // its room is freed: the event must not touch it
    delete late;
    EXPECT_EQ(renderer.Count("CreateTexture"), uploads);
}
