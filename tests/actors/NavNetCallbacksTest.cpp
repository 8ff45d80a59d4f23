// The nav callbacks the AI library calls: node lists, placement, deletion and the nav lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/WaitEvent.h"
#include "frame/InputController.h"
#include "frame/KeyTable.h"
#include "nav/NavNet.h"
#include "render/NavParameters.h"
#include "tests/actors/LevelStartWorld.h"

using lsfix::LevelStartWorld;

namespace {

// Room 1 of the fixture level (200 x 200, floor at 0) with its floors and a node at the origin.
NavNet& PrepareRoomOne(LevelStartWorld& world) {
    // Linking and placement are checked against the room's floors, so the polygons are built
    // before the first node goes in.
    world.room(1).GetZelRoom()->BuildFloorPolygons(NavParameters{}.floorCos);
    NavNet& net = world.room(1).GetNavNet();
    net.SetSpacing(10.0f);
    // With spacing 10 a second node 10 away is within reach and can link to this one. The origin
    // node has nothing to link to, yet AddNode keeps it, which gives later placements their
    // anchor. 4 and 7 are the cost and value weights.
    net.AddNode({0, 0, 0}, net.Nodes().begin(), net.Nodes().end(), 10.0f, 4.0f, 7.0f);
    return net;
}

}  // namespace

// Every call goes through the callback table with the host value, as the library would make it,
// and the result is compared with the net reached directly.
TEST(NavCallbacks, ListsAndPlacementReachTheRoomsNet) {
    LevelStartWorld world("nav-callbacks");
    ASSERT_TRUE(world.Loaded());
    NavNet& net = PrepareRoomOne(world);
    const GameCallbackTable& table = world.game().GetAIHost()->Callbacks();
    const uintptr_t host = world.game().GetAIHost()->HostValue();

    EXPECT_TRUE(table.NavNodeBegin(host, 1) == net.Nodes().begin());
    EXPECT_TRUE(table.NavNodeEnd(host, 1) == net.Nodes().end());
    EXPECT_TRUE(table.NavPortalNodeBegin(host, 1) == net.PortalNodes().begin());
    // An unknown room gives an empty range, begin equal to end, so a loop over it runs zero times.
    EXPECT_TRUE(table.NavNodeBegin(host, 9) == table.NavNodeEnd(host, 9)) << "no such room";
    EXPECT_EQ(table.GetNavNode(host, 1, {3, 0, 0}), net.Nodes().front());
    EXPECT_EQ(table.GetNavNode(host, 9, {3, 0, 0}), nullptr);

    // Starts at a valid node on purpose: the failed placement below has to move it to the end, and
    // a position that began at the end would prove nothing.
    NavNodeIter position = net.Nodes().begin();
    float heights[51] = {};
    EXPECT_EQ(table.PlaceNavNode(host, 1, position, {10, 0, 1}, false, heights), nullptr)
        << "above the floor";
    EXPECT_TRUE(position == net.Nodes().end());
    // The same x and y as the refused call, now at floor height 0. The origin node is 10 away, so
    // the link that placement needs can be made.
    NavNode* placed = table.PlaceNavNode(host, 1, position, {10, 0, 0}, false, heights);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(heights[0], 1.0f);
    // New nodes go to the front of the list, and the position is left on the one just placed.
    EXPECT_TRUE(position == net.Nodes().begin());
    NavNode* more = table.PlaceNavNodes(host, 1, position, {0, 10, 0}, false, BBox(), 0.0f);
    ASSERT_NE(more, nullptr);
    // The origin and the two placed nodes. The refused placement left nothing behind in the list.
    EXPECT_EQ(net.Nodes().size(), 3u);
    EXPECT_EQ(table.PlaceNavNodes(host, 9, position, {0, 10, 0}, false, BBox(), 0.0f), nullptr);
}

// Deletion has two stages: the callback only queues a position, and the flush does the erasing. A
// position therefore stays usable between the two, even when it is queued more than once.
TEST(NavCallbacks, QueuedDeletionsEraseEachNodeOnceAtTheFlush) {
    LevelStartWorld world("nav-delete");
    ASSERT_TRUE(world.Loaded());
    NavNet& net = PrepareRoomOne(world);
    AIHost& host = *world.game().GetAIHost();
    // Holds no node yet; PlaceNavNode fills it in. The height buffer is optional, so the call
    // below passes null for it.
    NavNodeIter position;
    NavNode* placed =
        host.Callbacks().PlaceNavNode(host.HostValue(), 1, position, {10, 0, 0}, false, nullptr);
    ASSERT_NE(placed, nullptr);
    // The placed node went to the front, which leaves the origin at the back. The pointer is kept
    // to check afterwards which of the two survived.
    NavNode* origin = net.Nodes().back();
    ASSERT_EQ(origin->CountLinks(), 1);

    // The library asks twice for the same node.
    host.Callbacks().DeleteNavNodes(host.HostValue(), 1, position);
    host.Callbacks().DeleteNavNodes(host.HostValue(), 1, position);
    EXPECT_EQ(net.Nodes().size(), 2u) << "nothing is erased before the flush";
    // The flush sets this event when the deletions are done, so a waiting thread can tell that the
    // nodes are gone.
    auto handle = std::make_shared<WaitEvent>();
    host.FlushNodeDeletions(handle);
    EXPECT_TRUE(handle->IsSet());
    ASSERT_EQ(net.Nodes().size(), 1u);
    EXPECT_EQ(net.Nodes().front(), origin);
    EXPECT_EQ(origin->GetFirstLink(), nullptr) << "the erased node's links went with it";
}

TEST(NavCallbacks, TheNavLockHoldsOffOtherThreadsUntilUnlocked) {
    LevelStartWorld world("nav-lock");
    ASSERT_TRUE(world.Loaded());
    AIHost& host = *world.game().GetAIHost();
    // Drives both threads in turn: 1 means the library thread holds the lock, 2 lets it unlock, 3
    // means it has let go. Without these steps the try_lock calls could run too early or too late.
    std::atomic<int> step{0};
    std::thread library([&] {
        host.Callbacks().NavLock(host.HostValue());
        host.Callbacks().NavLock(host.HostValue());  // recursive
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        // The lock was taken twice, so it takes two unlocks before another thread can have it.
        host.Callbacks().NavUnlock(host.HostValue());
        host.Callbacks().NavUnlock(host.HostValue());
        step = 3;
    });
    while (step != 1)
        std::this_thread::yield();
    // Tried from this thread because the holder itself would succeed on a recursive lock.
    EXPECT_FALSE(world.game().NavLock().try_lock());
    step = 2;
    while (step != 3)
        std::this_thread::yield();
    ASSERT_TRUE(world.game().NavLock().try_lock());
    world.game().NavLock().unlock();
    library.join();
}

namespace {

// Collects the messages in a list, so the test can read what a command would have shown the
// player.
class MessageKeepingInput : public InputController {
public:
    using InputController::InputController;
    std::vector<std::string> messages;

protected:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

}  // namespace

TEST(NavEditor, KeysAddAndEraseAtThePlayerAndSaveNodeWritesTheRoomsFile) {
    lsfix::Options options;
    options.bindLibrary = false;
    LevelStartWorld world("nav-editor", options);
    ASSERT_TRUE(world.Loaded());
    world.RunUntil(1);
    WorldObject* player = world.game().Objects().GetPlayer();
    ASSERT_NE(player, nullptr);
    Room& room = world.room(player->GetLocation().GetRoomID());
    NavNet& net = room.GetNavNet();
    MessageKeepingInput input(world.game(), "GameKeys.ini");
    // EditNode takes no key itself: it adds or erases according to which of these keys is down at
    // the time, so each key is released before the next is pressed.
    constexpr int kAdd = 25, kErase = 32;

    input.KeyDown(kAdd, nullptr);
    input.EditNode(true, 1);
    input.EditNode(true, 1);  // a node already stands there
    input.KeyUp(kAdd, nullptr);
    // Two edits at the same spot give one node, since a node already standing there is reused.
    ASSERT_EQ(net.Nodes().size(), 1u);
    const Vertex3 at = player->GetLocation().GetPositionAt(1);
    EXPECT_EQ(net.Nodes().front()->GetPosition(), at);
    EXPECT_EQ(room.Markers().Count(), 1);

    input.SaveNodeCommand(true, 1);
    const std::string file = NavNet::NavFileName(room.GetZelRoom()->GetFileName());
    ASSERT_FALSE(input.messages.empty());
    EXPECT_EQ(input.messages.back(), "Wrote: " + file);
    // Reading needs no room: the links come from the file's records and are not tested against
    // floors again.
    NavNet copy(nullptr, nullptr);
    EXPECT_TRUE(copy.Load(file));
    EXPECT_EQ(copy.Nodes().size(), 1u);

    input.KeyDown(kErase, nullptr);
    input.EditNode(true, 1);
    input.KeyUp(kErase, nullptr);
    EXPECT_TRUE(net.Nodes().empty());
    EXPECT_EQ(room.Markers().Count(), 2) << "a black marker where the node stood";
}
