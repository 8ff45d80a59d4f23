/*
 * Checks the allocator behind events: sizes are rounded up to 8-byte classes, freed blocks wait in
 * their class for reuse, and larger requests go to the heap. Free takes the size again because
 * that selects the class. The state outlives a single test, so counts are compared with values
 * read beforehand, not with zero.
 */
#include "stream/EventPool.h"

#include <gtest/gtest.h>

#include "stream/Event.h"

namespace {

struct SmallEvent : Event {
    int32_t payload = 0;
};

// The 200 bytes push this event into another size class than SmallEvent.
struct LargerEvent : Event {
    char payload[200] = {};
};

}  // namespace

TEST(EventPool, SizeClassesAreEightByteSteps) {
    EXPECT_EQ(EventPool::SizeClass(1), 1u);
    EXPECT_EQ(EventPool::SizeClass(8), 1u);
    EXPECT_EQ(EventPool::SizeClass(9), 2u);
    EXPECT_EQ(EventPool::SizeClass(504), 63u);
    EXPECT_EQ(EventPool::SizeClass(505), 64u);
}

TEST(EventPool, FreedBlocksAreReusedWithinTheirClassOnly) {
    void* a = EventPool::Alloc(20);  // class 3
    EventPool::Free(a, 24);          // the same class
    // 17, 20 and 24 all round up to 24 bytes, which is class 3.
    EXPECT_EQ(EventPool::Alloc(17), a);

    void* b = EventPool::Alloc(100);
    EventPool::Free(b, 100);
    void* c = EventPool::Alloc(20);
    EXPECT_NE(c, b) << "a block of another class is not handed out";
    // 97 and 100 both round up to 104 bytes, class 13.
    EXPECT_EQ(EventPool::Alloc(97), b);
    EventPool::Free(a, 20);
    EventPool::Free(b, 100);
    EventPool::Free(c, 20);
}

TEST(EventPool, CountsTheBlocksInUseOfEveryClassButNotTheHeaps) {
    const std::size_t before = EventPool::InUse();
    void* a = EventPool::Alloc(20);
    void* b = EventPool::Alloc(300);
    void* big = EventPool::Alloc(600);
    // The 600 byte block is not counted, nor does freeing it lower the count.
    EXPECT_EQ(EventPool::InUse(), before + 2);
    EventPool::Free(a, 20);
    EventPool::Free(big, 600);
    EXPECT_EQ(EventPool::InUse(), before + 1);
    EXPECT_EQ(EventPool::Alloc(20), a) << "a reused block counts again";
    EXPECT_EQ(EventPool::InUse(), before + 2);
    EventPool::Free(a, 20);
    EventPool::Free(b, 300);
    EXPECT_EQ(EventPool::InUse(), before);
}

TEST(EventPool, RequestsAboveTheLargestClassUseTheHeap) {
    void* big = EventPool::Alloc(600);
    ASSERT_NE(big, nullptr);
    const std::size_t before = EventPool::FreeCount(63);
    EventPool::Free(big, 600);
    EXPECT_EQ(EventPool::FreeCount(63), before);
}

TEST(EventPool, DeletedEventsReturnToTheirClass) {
    const std::size_t smallClass = EventPool::SizeClass(sizeof(SmallEvent));
    const std::size_t largeClass = EventPool::SizeClass(sizeof(LargerEvent));
    ASSERT_NE(smallClass, largeClass);
    Event* small = MakeEvent<SmallEvent>().release();
    Event* large = MakeEvent<LargerEvent>().release();
    // Read after both allocations, since those may themselves take blocks from the free lists.
    const std::size_t smallBefore = EventPool::FreeCount(smallClass);
    const std::size_t largeBefore = EventPool::FreeCount(largeClass);
    delete small;  // through the base: the size of the real class comes back
    delete large;
    EXPECT_EQ(EventPool::FreeCount(smallClass), smallBefore + 1);
    EXPECT_EQ(EventPool::FreeCount(largeClass), largeBefore + 1);
    // The old pointer is only compared as an address; the block freed last is handed out first.
    EXPECT_EQ(MakeEvent<SmallEvent>().get(), small);
}
