/*
 * Treats a list of events as a recording: written and read back as a block, replayed into a queue
 * from a new start time, and saved to record.rrf. Appended events belong to the list; replay moves
 * the replayable ones to the queue and keeps the rest. A failed save must leave the old file as it
 * was, and a successful one replaces the name itself.
 */
#include "stream/EventList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/ZelError.h"
#include "frame/RecordCommandEvent.h"
#include "stream/BlockReader.h"
#include "stream/EventQueue.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

// An event of a chosen block type without a block form of its own.
class TypedEvent : public Event {
public:
    // With a free choice of type number, the replay filter can be tried without building the real
    // event classes.
    TypedEvent(int type, int32_t due) : type_(type) { SetDueTime(due); }
    int GetType() const override { return type_; }

private:
    int type_;
};

// Takes ownership of the raw pointer from the reader; refused input throws instead of giving null.
std::unique_ptr<BlockObject> ReadEventBlock(const std::string& bytes) {
    std::istringstream in(bytes);
    BlockReader reader(in, "record.rrf");
    return std::unique_ptr<BlockObject>(reader.ReadObject());
}

}  // namespace

TEST(EventList, WritesARecordingThatReadsBack) {
    EventList list;
    auto start = MakeEvent<RecordCommandEvent>(RecordCommandEvent::kStart);
    // The due time is set before the move, which leaves the local pointer empty.
    start->SetDueTime(120);
    list.Append(std::move(start));
    list.Append(MakeEvent<TypedEvent>(40, 130));  // no block form: left out of the file
    auto marker = MakeEvent<RecordCommandEvent>(RecordCommandEvent::kEndMarker);
    marker->SetDueTime(900);
    list.Append(std::move(marker));

    std::ostringstream out;
    list.Write(out);
    std::unique_ptr<BlockObject> block = ReadEventBlock(out.str());
    auto* read = dynamic_cast<EventList*>(block.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Size(), 2u);
    auto* first = dynamic_cast<RecordCommandEvent*>(read->Events()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDueTime(), 120);
    EXPECT_EQ(first->GetCommand(), RecordCommandEvent::kStart);
    EXPECT_EQ(read->Events()[1]->GetDueTime(), 900);
}

TEST(EventList, AListHoldingANonEventIsRejected) {
    std::ostringstream out;
    blockio::WriteHeader(out, kBlockEventList, 1);
    blockio::WriteHeader(out, kBlockEventList, 1);  // a nested list is an event: fine
    // Closes the nested list, so the camera that follows lands in the outer one.
    blockio::WriteEndMarker(out);
    blockio::WriteHeader(out, kBlockZelCamera, 1);  // a camera is not
    for (int i = 0; i < 40; ++i)
        blockio::WriteInt32(out, 0);
    blockio::WriteEndMarker(out);
    EXPECT_THROW(ReadEventBlock(out.str()), ZelError);
}

TEST(EventList, ReplayPostsOnlyReplayableTypesKeepingTheirSpacing) {
    EventList list;
    const int types[] = {14, 11, 17, 12, 18, 16, 10, 15, 13, 19};
    int32_t due = 1000;
    // Due times run from 1010 to 1100 in steps of 10.
    for (int type : types)
        list.Append(MakeEvent<TypedEvent>(type, due += 10));
    EventQueue queue;
    list.Replay(queue, 5000);
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(list.Size(), 5u) << "the others stay with the list and are freed with it";
    std::vector<std::pair<int, int32_t>> posted;
    while (auto event = queue.PopDue(1 << 30)) {
        posted.emplace_back(event->GetType(), event->GetDueTime());
    }
    // The shift is measured from the first replayable event, not the first in the list: type 11
    // was due at 1020 and moves to 5000, so 3980 is added to each. Type 15, due at 1080, lands at
    // 5060; the gaps left by skipped types remain.
    const std::vector<std::pair<int, int32_t>> expected = {
        {11, 5000}, {12, 5020}, {16, 5040}, {15, 5060}, {13, 5070}};
    EXPECT_EQ(posted, expected);
}

TEST(EventList, ASavedRecordingReplacesTheOldOneWholeOrNotAtAll) {
    testsupport::ScopedWorkDir dir("recording-save");
    EventList list;
    // 200 events make a file far larger than the 64 bytes allowed below, so the save must fail.
    for (int32_t due = 0; due < 200; ++due) {
        auto command = MakeEvent<RecordCommandEvent>(RecordCommandEvent::kStart);
        command->SetDueTime(due);
        list.Append(std::move(command));
    }
    roomfix::WriteTextFile("record.rrf", "old recording");
    // Stays empty if nothing is thrown, which fails the comparison below.
    std::string shown;
    {
        // The inner scope lifts the limit before the later save, which has to succeed.
        testsupport::FileSizeLimit fullDisk(64);
        try {
            SaveRecording(list);
        } catch (const ZelError& error) {
            shown = error.what();
        }
    }
    EXPECT_EQ(shown, "Can't write file: record.rrf (File too large)");
    EXPECT_EQ(roomfix::ReadFileBytes("record.rrf"), "old recording");
    // The one entry is record.rrf: the failed save left no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);

    // A link at the name is replaced; the file it leads to is left alone.
    std::filesystem::remove("record.rrf");
    std::filesystem::create_directory("elsewhere");
    roomfix::WriteTextFile("elsewhere/victim", "keep");
    std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/victim"), "record.rrf");
    SaveRecording(list);
    EXPECT_EQ(roomfix::ReadFileBytes("elsewhere/victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink("record.rrf"));
    EXPECT_EQ(ReadEventBlock(roomfix::ReadFileBytes("record.rrf"))->GetType(), kBlockEventList);
}
