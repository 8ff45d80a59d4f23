// The recorded event classes as bytes: each block form is written, read back through the
// block reader and written again to the same bytes; recordings stay readable.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "actors/MotionEvents.h"
#include "actors/ObjectEvents.h"
#include "core/Location4D.h"
#include "core/ZelError.h"
#include "link/LinkEvents.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"

namespace {

// Writes through the base class, so lists and single events can both be compared as plain strings.
std::string Bytes(const BlockObject& block) {
    std::ostringstream out(std::ios::binary);
    block.Write(out);
    return out.str();
}

// Copies the bytes because the offset need not be aligned for an int32_t. There is no bounds
// check: callers assert the size of the string first.
int32_t IntAt(const std::string& bytes, std::size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The reader hands out a raw pointer, which is owned from here on. The block outlives the stream
// and the reader, both local to this call. Bad input leaves as a ZelError.
std::unique_ptr<BlockObject> ReadBack(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BlockReader reader(in, "test");
    return std::unique_ptr<BlockObject>(reader.ReadObject());
}

// Sets the due time and converts to the base pointer, so that makers of different event classes
// fit one function type in the case table.
template <class T>
std::unique_ptr<Event> Due(std::unique_ptr<T> event, int32_t due) {
    event->SetDueTime(due);
    return event;
}

}  // namespace

TEST(EventBlockForm, RecordedEventsRoundTripThroughTheBlockReader) {
    Location4D view;
    view.SetRoomID(3);
    view.SetPosition(Vertex3(1.0f, 2.0f, 3.0f), 77);
    view.spinZ = 0.25f;
    view.velocity = Vertex3(0.5f, 0.0f, -0.5f);

    const struct {
        int type;
        std::function<std::unique_ptr<Event>()> make;
        // The type and version take 8 bytes and the due time 4, so a payload starts at offset 12.
        // An id and three floats add 16 and give 28, an id and one float give 20, and "a b" with
        // its 0 byte gives 16.
        std::size_t size;  // header, due time and payload
    } cases[] = {
        {11, [] { return Due(MakeEvent<InertMotionEvent>(4, Vertex3(1, 2, 3)), 500); }, 28},
        {12, [] { return Due(MakeEvent<AddVelocityEvent>(-1, Vertex3(0, -2, 0)), 500); }, 28},
        {13, [] { return Due(MakeEvent<AddTurnRateEvent>(7, 0.0015f), 500); }, 20},
        {15, [] { return Due(MakeEvent<AddPitchRateEvent>(7, -0.5f), 500); }, 20},
        {16, [&] { return Due(MakeEvent<LocationSnapshotEvent>(-1, view), 500); }, 16 + 108},
        {38, [] { return Due(MakeEvent<SpeakTextEvent>("a b"), 500); }, 12 + 4},
        {57, [] { return Due(MakeEvent<SetVelocityEvent>(9, Vertex3(0, 0, 1)), 500); }, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Event> event = c.make();
        const std::string bytes = Bytes(*event);
        // Stops here on a wrong size, since the reads below need at least 12 bytes.
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(IntAt(bytes, 0), c.type);
        EXPECT_EQ(IntAt(bytes, 4), 1) << "version";
        EXPECT_EQ(IntAt(bytes, 8), 500) << "due time";

        std::unique_ptr<BlockObject> back = ReadBack(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), c.type);
        // The cast is unchecked and relies on the reader having built the class that belongs to
        // the type number.
        EXPECT_EQ(static_cast<Event*>(back.get())->GetDueTime(), 500);
        // Equal bytes cover every written field at once, without a getter for each.
        EXPECT_EQ(Bytes(*back), bytes);
    }
}

TEST(EventBlockForm, PayloadsReadBackAsWritten) {
    // The temporary event lives until the end of the full expression, long enough for Bytes to
    // write it.
    auto text = ReadBack(Bytes(*std::unique_ptr<Event>(MakeEvent<SpeakTextEvent>("a b"))));
    EXPECT_EQ(static_cast<SpeakTextEvent&>(*text).GetText(), "a b");

    Location4D view;
    view.SetRoomID(2);
    view.SetPosition(Vertex3(4.0f, 5.0f, 6.0f), 10);
    auto snapshot =
        ReadBack(Bytes(*std::unique_ptr<Event>(MakeEvent<LocationSnapshotEvent>(-1, view))));
    const auto& image = static_cast<LocationSnapshotEvent&>(*snapshot).GetImage();
    // The -1 is stored and read like any other id.
    EXPECT_EQ(static_cast<LocationSnapshotEvent&>(*snapshot).GetObjectId(), -1);
    EXPECT_EQ(image.GetRoomID(), 2);
    EXPECT_EQ(image.GetPosition(), Vertex3(4.0f, 5.0f, 6.0f));

    auto turn = ReadBack(Bytes(*std::unique_ptr<Event>(MakeEvent<AddTurnRateEvent>(7, 0.25f))));
    EXPECT_EQ(static_cast<AddTurnRateEvent&>(*turn).GetObjectId(), 7);
    EXPECT_EQ(static_cast<AddTurnRateEvent&>(*turn).GetRate(), 0.25f);
}

TEST(EventBlockForm, ObjectVelocityBlockHasNoDueTimeAndNamesNoObject) {
    std::unique_ptr<Event> event(MakeEvent<SetObjectVelocityEvent>(Vertex3(1, 0, 0)));
    // The due time is set on purpose: if it were written, offset 8 would hold 900 instead of -1.
    event->SetDueTime(900);
    const std::string bytes = Bytes(*event);
    // 8 bytes of header, 4 of id and 12 of velocity: 4 fewer than the 28 of SetVelocityEvent,
    // which also stores its due time.
    ASSERT_EQ(bytes.size(), 24u) << "header, id and three floats";
    EXPECT_EQ(IntAt(bytes, 0), 32);
    EXPECT_EQ(IntAt(bytes, 8), -1) << "the view location's id, not the due time";

    auto back = ReadBack(bytes);
    auto& read = static_cast<SetObjectVelocityEvent&>(*back);
    EXPECT_TRUE(read.IsReadBack());
    EXPECT_FALSE(read.IsOnView()) << "a block read back names nothing to act on";
    EXPECT_EQ(read.GetVelocity(), Vertex3(1, 0, 0));
    EXPECT_EQ(Bytes(read), bytes);
}

TEST(EventBlockForm, BrokenSpokenTextIsRefused) {
    std::ostringstream out(std::ios::binary);
    // The block is put together by hand, since it has to be malformed: a header, a due time of 5,
    // then the text.
    blockio::WriteHeader(out, SpeakTextEvent::kType, 1);
    blockio::WriteInt32(out, 5);
    out << "no end";  // the terminating 0 byte is missing
    EXPECT_THROW(ReadBack(out.str()), ZelError);

    std::ostringstream longText(std::ios::binary);
    blockio::WriteHeader(longText, SpeakTextEvent::kType, 1);
    blockio::WriteInt32(longText, 5);
    // This text does end in a 0 byte, so its length, one character over the limit, is the only
    // thing left to refuse.
    longText << std::string(SpeakTextEvent::kMaxText + 1, 'x') << '\0';
    EXPECT_THROW(ReadBack(longText.str()), ZelError);
}

TEST(EventBlockForm, RecordingWithUnwritableEventsStaysReadable) {
    // Object removals have no block form: the list leaves them out.
    EventList list;
    list.Append(Due(MakeEvent<AddVelocityEvent>(3, Vertex3(0, 1, 0)), 10));
    list.Append(Due(MakeEvent<RemoveObjectEvent>(3), 20));
    list.Append(Due(MakeEvent<SetObjectVelocityEvent>(Vertex3()), 30));
    list.Append(Due(MakeEvent<SetVelocityEvent>(3, Vertex3(0, 0, 0)), 40));

    auto back = ReadBack(Bytes(list));
    ASSERT_NE(back, nullptr);
    const auto& events = static_cast<EventList&>(*back).Events();
    // Four were appended and three come back in their order. The assertion also keeps the indexing
    // below within bounds.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetType(), AddVelocityEvent::kType);
    EXPECT_EQ(events[1]->GetType(), SetObjectVelocityEvent::kType);
    EXPECT_EQ(events[2]->GetType(), SetVelocityEvent::kType);
    // The due time is checked on the last event and not on the middle one, whose block carries
    // none.
    EXPECT_EQ(events[2]->GetDueTime(), 40);
}
