// World objects without a level: the pool, stale events after a removal, the box and segment
// tests, the scheduling of updates and the update rate of the physics step.
#include <gtest/gtest.h>

#include <memory>

#include "WorldObjectTestSupport.h"
#include "actors/WorldObjectPool.h"
#include "core/BBox.h"
#include "core/GameObjInfo.h"
#include "render/Preferences.h"
#include "tests/support/FakeActorContext.h"

using motiontest::Box;
using motiontest::BoxDesc;

namespace {

// Builds boxes at a known place and time on a fake game context and exercises world objects
// directly. A test takes a box from MakeBox, makes a call such as ApplyPhysics or
// ScheduleObjectUpdate, then reads the outcome from the box, its location and the fake's game-time
// queue. The description is built on the fake and the boxes are given its address, so a box must
// be gone before the fixture is. The scheduling and physics tests empty the shared queue before
// they end.
class WorldObjects : public testing::Test {
protected:
    Box* MakeBox(const Vertex3& position, int32_t time = 1000) {
        Location4D location;
        location.SetPosition(position, time);
        auto* box = new Box(&desc_, location);
        // The owner can be set only once the box exists. ScheduleObjectUpdate is given just the
        // location, yet has to reach the box to steer it.
        box->GetLocation().owner = box;
        return box;
    }

    testsupport::FakeActorContext game_;
    BoxDesc desc_{game_, 4.0f, 6.0f, Vertex3(0, 0, 1)};
};

TEST_F(WorldObjects, FreshObjectHasItsDefaults) {
    std::unique_ptr<Box> box(MakeBox({1, 2, 3}));
    EXPECT_EQ(box->GetType(), 29);
    EXPECT_EQ(box->GetId(), -1);
    EXPECT_EQ(box->GetFloorContactTime(), 0);
    EXPECT_EQ(box->GetFloorNormal(), Vertex3(0, 0, 1));
    EXPECT_EQ(box->GetFloorMesh(), nullptr);
    EXPECT_EQ(box->GetEyeOffset(), Vertex3(0, 0, 1));
    EXPECT_FALSE(box->IsKnownToAI());
}

TEST_F(WorldObjects, StaleEventsLeaveTheNextOccupantAlone) {
    std::unique_ptr<Box> made(MakeBox({0, 0, 10}));
    Box* old = made.get();
    const int32_t oldId = game_.Objects().AddObject(nullptr, std::move(made));
    // Both events are made for the first box and outlive it. They are run by hand below instead of
    // through the queue.
    auto update = MakeEvent<ObjectUpdateEvent>(*old);
    CollisionHit hit;
    hit.position = Vertex3(0, 0, 10);
    hit.distance = 0;
    auto arrival = MakeEvent<ArrivalCheckEvent>(hit, *old);
    for (Event* e : {static_cast<Event*>(update.get()), static_cast<Event*>(arrival.get())}) {
        e->SetOwner(&game_);
        e->SetDueTime(2000);
    }
    // The removal has to destroy the box at once, so that its block is free for the next one.
    ASSERT_TRUE(game_.Objects().RemoveObject(oldId));
    made.reset(MakeBox({0, 0, 10}));
    Box* next = made.get();
    // Without the same address the test would prove nothing, since a stale pointer could not be
    // mistaken for the new box.
    ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(old)) << "the same block again";
    // The new box is moving and its clock stands at 1000. An event due at 2000 that took it for
    // the old one would show as a hit or a changed time.
    next->GetLocation().velocity = Vertex3(0, 0, -0.01f);
    game_.Objects().AddObject(nullptr, std::move(made));
    update->Execute();
    arrival->Execute();
    EXPECT_TRUE(next->hits.empty());
    EXPECT_EQ(next->GetLocation().GetTime(), 1000);
    EXPECT_EQ(next->GetLocation().nextUpdateTime, 0);
    update.reset();
    arrival.reset();
    // The fixture destroys desc_ before game_, so a box left in game_ would outlive its
    // description.
    game_.Objects().ClearObjects();
}

TEST_F(WorldObjects, PoolKeepsBlocksPerSizeClassAndServesLargerObjectsFromTheHeap) {
    const std::size_t k = WorldObjectPool::SizeClass(sizeof(Box));
    Box* a = MakeBox({0, 0, 0});
    // Counted after the allocation, which may itself have taken a waiting block, so the delete
    // adds exactly one.
    const std::size_t before = WorldObjectPool::FreeCount(k);
    delete a;
    EXPECT_EQ(WorldObjectPool::FreeCount(k), before + 1);

    // No class has to fit the largest block: a larger request goes to the heap and back.
    const std::size_t large = WorldObjectPool::kMaxBlockSize + 1;
    const std::size_t largestClass = WorldObjectPool::SizeClass(WorldObjectPool::kMaxBlockSize);
    const std::size_t waiting = WorldObjectPool::FreeCount(largestClass);
    void* block = WorldObjectPool::Alloc(large);
    ASSERT_NE(block, nullptr);
    // Free is told the size again, and must be given the one used for Alloc to choose the heap as
    // well.
    WorldObjectPool::Free(block, large);
    EXPECT_EQ(WorldObjectPool::FreeCount(largestClass), waiting);
}

TEST_F(WorldObjects, BoxSegmentAndSnapshotFollowThePosition) {
    std::unique_ptr<Box> box(MakeBox({10, 20, 30}));
    box->GetLocation().velocity = Vertex3(0.01f, 0, 0);
    BBox bounds;
    box->GetBoundingBox(bounds, 1100);  // one unit further along x
    // The position is the centre of the base: at 1100 x is 10 + 0.01 * 100 = 11, half the width of
    // 4 gives 9 to 13, and the height of 6 reaches from 30 to 36.
    EXPECT_EQ(bounds.min, Vertex3(9, 18, 30));
    EXPECT_EQ(bounds.max, Vertex3(13, 22, 36));

    Vertex3 point, normal;
    EXPECT_TRUE(box->HitSegment(1000, {0, 20, 32}, {20, 20, 32}, &point, &normal));
    // At time 1000 the box is still at x 10, so the segment enters at 10 - 2 = 8, and the normal
    // points back towards its start.
    EXPECT_EQ(point, Vertex3(8, 20, 32));
    EXPECT_EQ(normal, Vertex3(-1, 0, 0));
    EXPECT_FALSE(box->HitSegment(1000, {0, 40, 32}, {20, 40, 32}, &point, &normal));

    // The transformed test carries the segment into the object's frame and the answer back.
    Matrix shift;
    shift.SetTranslation(Vertex3(0, 0, -100));  // world z 132 is the object's z 32
    EXPECT_TRUE(
        box->HitSegmentTransformed(1000, {0, 20, 132}, {20, 20, 132}, shift, &point, &normal));
    EXPECT_EQ(point, Vertex3(8, 20, 132));
    EXPECT_EQ(normal, Vertex3(-1, 0, 0));

    std::unique_ptr<GameObjInfo> info(box->MakeInfo(1000));
    EXPECT_EQ(info->GetObjectType(), 29);
    EXPECT_EQ(info->GetWidth(), 4.0f);
    EXPECT_EQ(info->GetHeight(), 6.0f);
    EXPECT_EQ(info->GetTargetID(), 0);
}

TEST_F(WorldObjects, ScheduleKeepsTheEarliestPendingUpdate) {
    std::unique_ptr<Box> box(MakeBox({0, 0, 0}, 100));
    Location4D& location = box->GetLocation();
    ScheduleObjectUpdate(game_, location, 100, 110);
    // Dropped, because the update pending at 110 comes first.
    ScheduleObjectUpdate(game_, location, 100, 350);
    EXPECT_EQ(game_.GameTimeQueue().Size(), 1u);
    EXPECT_EQ(location.nextUpdateTime, 110);
    // Earlier than 110, so it is posted as well. The event for 110 is not withdrawn, which leaves
    // two in the queue.
    ScheduleObjectUpdate(game_, location, 100, 90);
    EXPECT_EQ(game_.GameTimeQueue().Size(), 2u);
    EXPECT_EQ(location.nextUpdateTime, 90);
    // Once the pending update is due, a later one is posted again.
    ScheduleObjectUpdate(game_, location, 90, 400);
    EXPECT_EQ(game_.GameTimeQueue().Size(), 3u);
    // Steering ran every time, without a contact (no level).
    ASSERT_EQ(box->steers.size(), 4u);
    EXPECT_FALSE(box->steers[0].withHit);
    game_.GameTimeQueue().Clear();
}

TEST_F(WorldObjects, UpdateRateFollowsTheAcceleration) {
    game_.Prefs().SetDouble(kPrefDrag, 0.0);
    const struct {
        double gravity;
        Vertex3 velocity;
        // The expected times count from the step at 1000: 1000 + 50 and 1000 + 250.
        int32_t next;  // 0: comes to rest
    } cases[] = {
        {1e-4, {0, 0, 0}, 1050},     // falling hard: every 50 ms
        {5e-5, {0, 0, 0}, 1050},     // the threshold
        {0.0, {0.01f, 0, 0}, 1250},  // coasting: every 250 ms
        {1e-12, {0, 0, 1e-6f}, 0},   // at rest: nothing scheduled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gravity);
        game_.Prefs().SetDouble(kPrefGravity, c.gravity);
        std::unique_ptr<Box> box(MakeBox({0, 0, 50}, 990));
        box->GetLocation().velocity = c.velocity;
        box->ApplyPhysics(game_, 1000);
        EXPECT_EQ(box->GetLocation().nextUpdateTime, c.next);
        EXPECT_EQ(game_.GameTimeQueue().Size(), c.next == 0 ? 0u : 1u);
        if (c.next == 0) {
            // Coming to rest clears the small leftover velocity, not just the schedule.
            EXPECT_EQ(box->GetLocation().velocity, Vertex3());
            EXPECT_EQ(box->GetLocation().acceleration, Vertex3());
        }
        // The queue is shared by the cases, and the size check expects it to start empty.
        game_.GameTimeQueue().Clear();
    }
}

TEST_F(WorldObjects, DrivenVelocityPullsAlongTheObjectsAxes) {
    game_.Prefs().SetDouble(kPrefGravity, 0.0);
    game_.Prefs().SetDouble(kPrefDrag, 0.5);
    std::unique_ptr<Box> box(MakeBox({0, 0, 50}, 990));
    Location4D& location = box->GetLocation();
    // With a quarter turn, world and object axes give different answers: unturned, the driven
    // velocity would pull along (0.002, 0.001, 0).
    location.SetRotZ(3.14159265f / 2);  // x axis now along world +y
    location.drivenVelocity = Vertex3(0.002f, 0.001f, 0);
    box->ApplyPhysics(game_, 1000);
    // W = X * 0.002 + (up x X) * 0.001, with X = (0, 1, 0) and up x X = (-1, 0, 0).
    EXPECT_NEAR(location.acceleration.x, -0.001f, 1e-7f);
    EXPECT_NEAR(location.acceleration.y, 0.002f, 1e-7f);
    EXPECT_NEAR(location.acceleration.z, 0.0f, 1e-7f);
    game_.GameTimeQueue().Clear();
}

}  // namespace
