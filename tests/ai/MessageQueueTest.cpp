/*
 * Exercises a first-in, first-out queue of game messages and commands, and a map that lists orders
 * per NPC. Each test hands heap-allocated commands to its own container, which then owns them, and
 * checks what the look-ups give back. The order of pushes and adds matters, because it decides
 * what Pop returns and which of several equal-priority orders wins.
 */
#include "ai/frame/MessageQueue.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ai/frame/NPCOrderMap.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"

namespace {

const Vertex3 kPoint(1, 2, 3);

TEST(MessageQueue, PopsInArrivalOrderAndOwnsWhatIsLeft) {
    MessageQueue queue;
    EXPECT_EQ(queue.Pop(), nullptr);
    queue.Clear();
    queue.Push(std::make_unique<CAIArrivedMsg>(1, 7, kPoint));
    queue.Push(std::make_unique<CAIKilledMsg>(2, 8, 9));
    queue.Push(std::make_unique<CAIKilledMsg>(3, 8, 9));
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.Pop()->GetType(), NPC_ARRIVED);
    // The second message is the one stamped 2; the third stays in the queue so that Clear has
    // something to release.
    EXPECT_EQ(queue.Pop()->GetTime(), 2u);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    // On an empty queue WaitPop gives null once its timeout runs out, instead of blocking; 1 ms
    // keeps the test short.
    EXPECT_EQ(queue.WaitPop(std::chrono::milliseconds(1)), nullptr);
}

TEST(MessageQueue, IsQueuedDuplicateRules) {
    MessageQueue queue;
    const CAIArrivedMsg arrival7(0, 7, kPoint);
    EXPECT_FALSE(queue.IsQueued(arrival7));

    // A call to NPC 7, whatever its caller, stands for its arrival.
    queue.Push(std::make_unique<CAICallCmd>(0, 7, 99, kPoint, 5));
    EXPECT_TRUE(queue.IsQueued(arrival7));
    EXPECT_FALSE(queue.IsQueued(CAIArrivedMsg(0, 8, kPoint)));

    // A call needs type, caller and called NPC all equal.
    EXPECT_TRUE(queue.IsQueued(CAICallCmd(0, 7, 99, Vertex3(), 5)));
    EXPECT_FALSE(queue.IsQueued(CAICallCmd(0, 7, 99, kPoint, 6)));
    EXPECT_FALSE(queue.IsQueued(CAICallCmd(0, 7, 98, kPoint, 5)));
    EXPECT_FALSE(queue.IsQueued(CAICallCmd(0, 6, 99, kPoint, 5)));

    queue.Push(std::make_unique<CAIArrivedMsg>(0, 8, kPoint));
    // Time and position differ from the queued arrival; type and NPC id alone make it a duplicate.
    EXPECT_TRUE(queue.IsQueued(CAIArrivedMsg(5, 8, Vertex3())));

    queue.Push(std::make_unique<CAIBlockedMsg>(0, 4, 0, kPoint));
    // The third argument and the point differ and are ignored; the NPC id 4 decides.
    EXPECT_TRUE(queue.IsQueued(CAIBlockedMsg(0, 4, 1, Vertex3())));
    EXPECT_FALSE(queue.IsQueued(CAIBlockedMsg(0, 5, 0, kPoint)));

    // Other kinds never match, not even themselves.
    queue.Push(std::make_unique<CAIRepairCmd>(0, 3, 3));
    EXPECT_FALSE(queue.IsQueued(CAIRepairCmd(0, 3, 3)));
}

TEST(MessageQueue, StateFormCarriesOnlyTheCount) {
    MessageQueue queue;
    queue.Push(std::make_unique<CAIKilledMsg>(2, 8, 9));
    std::stringstream bytes;
    queue.Save(bytes);
    // The explicit length 4 is needed because the text holds zero bytes; without it the string
    // would end after the first byte.
    EXPECT_EQ(bytes.str(), std::string("\x01\x00\x00\x00", 4));
    MessageQueue loaded;
    loaded.Load(bytes);
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(NPCOrderMap, ListsPerNPCAndHighestPriority) {
    NPCOrderMap orders;
    EXPECT_EQ(orders.Count(5), 0);
    EXPECT_EQ(orders.Front(5), nullptr);
    orders.Add(std::make_unique<CAIShootCmd>(0, 5, 9));
    orders.Add(std::make_unique<CAIStanceCmd>(0, 5, 2));
    orders.Add(std::make_unique<CAIStanceCmd>(0, 6, 1));
    EXPECT_EQ(orders.Count(5), 2);
    // Every command carries the word 10: the first one is the highest.
    EXPECT_EQ(orders.GetHighest(5)->GetType(), NPC_SHOOT_CMD);
    EXPECT_EQ(orders.FindKind(5, NPC_STANCE_CMD)->GetType(), NPC_STANCE_CMD);
    EXPECT_EQ(orders.FindKind(5, NPC_MOVE_CMD), nullptr);
    // Remove drops the whole list of NPC 5, both orders at once, and leaves the list of NPC 6
    // alone.
    orders.Remove(5);
    EXPECT_EQ(orders.Count(5), 0);
    EXPECT_EQ(orders.Count(6), 1);
}

}  // namespace
