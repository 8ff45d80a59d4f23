/*
 * Checks the queue that hands out events by due time. Post takes ownership and stamps owner and
 * due time; PopDue gives ownership back for the earliest event strictly before the limit, or null
 * if there is none. Callers therefore loop until null, and each popped event is freed at the end
 * of its turn.
 */
#include "stream/EventQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "stream/Event.h"
#include "stream/EventPool.h"

namespace {

// An event that says which one it is when executed.
class TaggedEvent : public Event {
public:
    TaggedEvent(int tag, std::vector<int>* log) : tag_(tag), log_(log) {}
    void Execute() override { log_->push_back(tag_); }

private:
    int tag_;
    std::vector<int>* log_;
};

}  // namespace

TEST(EventQueue, PopsInDueOrderAndOnlyStrictlyBeforeNow) {
    EventQueue queue;
    std::vector<int> log;
    const int32_t times[] = {50, 10, 40, 30, 20, 60, 5};
    // The due time doubles as the tag, so the log shows the order directly.
    for (int32_t t : times)
        queue.Post(t, MakeEvent<TaggedEvent>(t, &log));

    EXPECT_EQ(queue.PopDue(5), nullptr) << "an event due at now waits for a later frame";
    while (auto event = queue.PopDue(41)) {
        event->Execute();
    }
    EXPECT_EQ(log, (std::vector<int>{5, 10, 20, 30, 40}));
    EXPECT_EQ(queue.Size(), 2u);
}

TEST(EventQueue, EqualTimesFollowTheHeapRuleNotPostingOrder) {
    // Tags 0..4 all due at 7: the root goes first, then the hole walks down preferring the
    // right child on equal times and the last element refills it.
    EventQueue queue;
    std::vector<int> log;
    for (int tag = 0; tag < 5; ++tag)
        queue.Post(7, MakeEvent<TaggedEvent>(tag, &log));
    while (auto event = queue.PopDue(8)) {
        event->Execute();
    }
    // By that rule the heap goes from 0 1 2 3 4 to 2 1 4 3, then 4 1 3, then 1 3, then 3. The last
    // element is taken off before the walk, so after 4 leaves, 1 is the only child.
    EXPECT_EQ(log, (std::vector<int>{0, 2, 4, 1, 3}));
}

TEST(EventQueue, PostStampsOwnerAndDueTime) {
    EventQueue queue;
    std::vector<int> log;
    // A made-up address is enough: it is compared but not dereferenced, and the event is not
    // executed.
    EventContext* owner = reinterpret_cast<EventContext*>(0x1234);
    queue.SetOwner(owner);
    queue.Post(99, MakeEvent<TaggedEvent>(1, &log));
    auto event = queue.PopDue(100);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetDueTime(), 99);
    EXPECT_EQ(event->GetOwner(), owner);
}

TEST(EventQueue, AnyThreadPostsAndDestructionFreesWhatIsLeft) {
    std::vector<int> log;
    {
        EventQueue queue;
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t) {
            // The threads share the log pointer without a lock, which works because none of these
            // events is executed.
            posters.emplace_back([&queue, &log, t] {
                for (int i = 0; i < 250; ++i)
                    queue.Post(t * 1000 + i, MakeEvent<TaggedEvent>(i, &log));
            });
        }
        for (std::thread& poster : posters)
            poster.join();
        EXPECT_EQ(queue.Size(), 1000u);
        // Below the smallest due time, which is 0.
        int32_t previous = -1;
        for (int i = 0; i < 500; ++i) {
            auto event = queue.PopDue(1 << 30);
            ASSERT_NE(event, nullptr);
            EXPECT_GE(event->GetDueTime(), previous);
            previous = event->GetDueTime();
        }
    }  // the 500 left are freed here (the leak checker watches)
    SUCCEED();
}
