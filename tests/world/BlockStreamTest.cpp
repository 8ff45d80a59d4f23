// Every block of the world model written, read back and written again gives the same bytes;
// unknown ids and broken room files give clear errors.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/ZelError.h"
#include "render/Image.h"
#include "stream/BlockReader.h"
#include "tests/support/RoomFixtures.h"
#include "world/DoorMesh.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/Lightmap.h"
#include "world/LightmapList.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

// Serialises world objects to byte strings and reads them back through a BlockReader, comparing
// either the bytes written a second time or selected properties. Broken input is put together from
// bare headers and whole blocks, and must raise an error with the expected text or file name. The
// last test works on the reader itself: its read position, its stream view and where it leaves the
// source stream on destruction. ReadBack returns one object that the caller owns; with its default
// empty name, errors have no file to mention.
std::unique_ptr<BlockObject> ReadBack(const std::string& bytes, const std::string& name = "") {
    std::istringstream in(bytes, std::ios::binary);
    BlockReader reader(in, name);
    return std::unique_ptr<BlockObject>(reader.ReadObject());
}

// Each of the six pixels gets a different value, also in its low byte alone, so swapped or shifted
// pixels change the output. Pixel (2, 1) is 0x336699CC + 0x01010101 = 0x34679ACD. The odd width
// makes a 24-bit row 9 bytes long, which is not a multiple of four.
std::unique_ptr<Image> TestImage(int bits) {
    auto image = std::make_unique<Image>(3, 2, bits, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            image->Pixels().SetPixel(x, y, 0x11223344 * (x + 1) + y * 0x01010101);
        }
    }
    return image;
}

// Gives just the header bytes, for streams that no real object would write.
std::string Header(int type, int version) {
    std::ostringstream out(std::ios::binary);
    blockio::WriteHeader(out, type, version);
    return out.str();
}

}  // namespace

TEST(BlockStream, EveryBlockRoundTripsAsBytes) {
    using Maker = std::function<std::unique_ptr<BlockObject>()>;
    // The table holds functions rather than finished objects because an initializer list can only
    // be copied from, and a unique_ptr cannot be copied.
    const std::vector<std::pair<const char*, Maker>> cases = {
        {"mesh",
         [] {
             return roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, {1, 0.5f, 0});
         }},
        {"camera",
         [] {
             Matrix m;
             m.SetTranslation(1, 2, 3);
             return std::make_unique<ZelCamera>(ZelCamera::kLookatCam, m);
         }},
        {"light list",
         [] {
             // One light of each of the four kinds, so the list has to restore the kind of each
             // child as well as the order.
             auto list = std::make_unique<LightList>();
             list->Append(std::make_unique<AmbientLight>(Vertex3{0.1f, 0.2f, 0.3f}));
             list->Append(std::make_unique<OmniLight>(Vertex3{1, 1, 1}, Attenuation{2, 10, 0.5f},
                                                      Vertex3{1, 2, 3}));
             list->Append(std::make_unique<DirLight>(Vertex3{1, 0, 0}, Vertex3{0, 0, 2}));
             list->Append(std::make_unique<SpotLight>(Vertex3{0, 1, 0}, Attenuation{1, 5, 0},
                                                      Vertex3{4, 5, 6}, Vertex3{0, 0, 1}, 20, 40));
             return list;
         }},
        {"texture list",
         [] {
             // The empty third name has to keep its place, or the names after it would shift to
             // other indices.
             return std::make_unique<TextureList>(
                 std::vector<std::string>{"wall.tga", "anim_fire.tga", ""});
         }},
        {"image 8", [] { return TestImage(8); }},
        {"image 16", [] { return TestImage(16); }},
        {"image 24", [] { return TestImage(24); }},
        {"image 32", [] { return TestImage(32); }},
        {"lightmap list",
         [] {
             // The two lightmaps differ only in their third argument, 7 and 9, so a mix-up between
             // them changes the bytes.
             auto list = std::make_unique<LightmapList>();
             list->Append(std::make_unique<Lightmap>(3, 2, 7, TestImage(24)));
             list->Append(std::make_unique<Lightmap>(3, 2, 9, TestImage(24)));
             return list;
         }},
        {"drawable list",
         [] {
             auto list = std::make_unique<DrawableList>();
             list->Append(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}));
             list->Append(roomfix::Quad({5, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, {1, 1, 1}));
             return list;
         }},
        {"door mesh",
         [] {
             // The quad is a temporary that is gone after this statement, so the door mesh must
             // not keep a reference to it.
             return std::make_unique<DoorMesh>(
                 *roomfix::Quad({0, 0, 0}, {0, 0, 2}, {0, 3, 0}, -1, {1, 1, 1}));
         }},
        {"room", [] {
             // Two portals on different walls and a textured wall make the room write its nested
             // parts as well as its own fields.
             roomfix::BoxRoomPlan shape;
             shape.textures = {"wall.tga"};
             shape.wallTexture = 0;
             shape.portals = {{1, roomfix::Wall::kPlusX}, {2, roomfix::Wall::kMinusY}};
             return roomfix::BoxRoom(shape);
         }}};
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = roomfix::BlockBytes(*make());
        std::unique_ptr<BlockObject> back = ReadBack(bytes);
        ASSERT_NE(back, nullptr);
        // Comparing bytes also covers stored fields that have no accessor. It cannot reveal a
        // property that is never written, which is why other tests look at the objects themselves.
        EXPECT_EQ(roomfix::BlockBytes(*back), bytes);
    }
}

TEST(BlockStream, DrawableListKeepsOrderAndBounds) {
    DrawableList list;
    list.Append(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}));
    list.Append(roomfix::Quad({5, 5, 5}, {1, 0, 0}, {0, 0, 1}, -1, {1, 1, 1}));
    auto back = ReadBack(roomfix::BlockBytes(list));
    auto* read = dynamic_cast<DrawableList*>(back.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Size(), 2);
    // The second quad starts at (5, 5, 5) and spans one unit in x and z, so it ends at (6, 5, 6).
    // Joined with the first quad, that gives list bounds from the origin to (6, 5, 6).
    EXPECT_EQ(read->Child(1)->GetBounds()->min, Vertex3(5, 5, 5));
    EXPECT_EQ(read->GetBounds()->min, Vertex3(0, 0, 0));
    EXPECT_EQ(read->GetBounds()->max, Vertex3(6, 5, 6));
}

TEST(BlockStream, EmptyListAndEndMarkerOfAnyVersion) {
    // An end marker counts by its id alone, so version 77 closes the list just as version 1 does.
    auto back = ReadBack(Header(kBlockDrawableList, 1) + Header(kBlockEndMarker, 77));
    auto* list = dynamic_cast<DrawableList*>(back.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Size(), 0);
    // Without children the bounds must say they are empty rather than pass for a box at the
    // origin.
    EXPECT_TRUE(list->GetBounds()->IsEmpty());
}

TEST(BlockStream, UnknownIdsAreRefused) {
    for (int id : {14, 17, 99, -5}) {
        SCOPED_TRACE(id);
        try {
            ReadBack(Header(id, 1));
            FAIL() << "no error";
        } catch (const ZelError& e) {
            // The full text is compared, so rewording this message breaks the test.
            EXPECT_STREQ(e.what(), "Unknown block ID.");
        }
    }
}

TEST(BlockStream, ListChildThatIsNotDrawableIsRefusedNamingTheFile) {
    // The camera block is well formed and readable by itself; only its place inside a drawable
    // list is wrong.
    ZelCamera camera(0, Matrix());
    const std::string bytes =
        Header(kBlockDrawableList, 1) + roomfix::BlockBytes(camera) + Header(kBlockEndMarker, 1);
    try {
        ReadBack(bytes, "odd.zel");
        FAIL() << "no error";
    } catch (const ZelError& e) {
        EXPECT_NE(std::string(e.what()).find("odd.zel"), std::string::npos) << e.what();
    }
}

TEST(BlockStream, DeeplyNestedListsAreRefused) {
    std::string bytes;
    // No end marker is written, so each header opens a list as the first child of the one before,
    // 200 levels deep.
    for (int i = 0; i < 200; ++i)
        bytes += Header(kBlockDrawableList, 1);
    EXPECT_THROW(ReadBack(bytes), ZelError);
}

// The reader holds the data in memory: what its stream view reads is consumed from the reader,
// a step back re-reads, and the source stream stands after the bytes used when it goes.
TEST(BlockStream, ReaderStreamViewAndSourcePositionFollowWhatWasRead) {
    // The data takes 4 + 3 + 4 + 4 = 15 bytes.
    std::ostringstream bytes(std::ios::binary);
    blockio::WriteInt32(bytes, 7);
    bytes << "abc";
    blockio::WriteInt32(bytes, -9);
    blockio::WriteInt32(bytes, 11);
    // The two leading bytes are skipped before the reader is made, which shows that it starts at
    // the stream's current position and not at its beginning.
    std::istringstream in("xy" + bytes.str(), std::ios::binary);
    in.ignore(2);
    {
        BlockReader reader(in, "view");
        EXPECT_EQ(reader.Remaining(), 15);
        EXPECT_EQ(reader.ReadInt32(), 7);
        char text[3];
        reader.Stream().read(text, 3);
        EXPECT_EQ(std::string(text, 3), "abc");
        EXPECT_EQ(reader.ReadInt32(), -9);
        // Stepping back four bytes returns to the start of the -9, so the next read gives it again
        // and leaves only the final integer.
        reader.Unread(4);
        EXPECT_EQ(reader.ReadInt32(), -9);
        EXPECT_EQ(reader.Remaining(), 4);
        reader.Stream().seekg(-4, std::ios::cur);
        EXPECT_EQ(reader.ReadInt32(), -9) << "the view seeks over the same bytes";
    }
    // Valid only after the inner scope has closed, since the reader moves the source when it is
    // destroyed. It consumed 11 of the 15 bytes after the 2 skipped ones, hence 13; the unread 11
    // is left for the next user of the stream.
    EXPECT_EQ(in.tellg(), std::streampos(13));
    EXPECT_TRUE(in.good());
    // A reader that uses every byte leaves the stream at its end, still good.
    in.seekg(2);
    {
        BlockReader reader(in, "whole");
        unsigned char all[15];
        reader.Read(all, sizeof all);
    }
    // Two skipped bytes plus all 15 make 17. The stream must not be left in an end-of-file state,
    // or later reads and seeks by the caller could fail.
    EXPECT_EQ(in.tellg(), std::streampos(17));
    EXPECT_TRUE(in.good());

    // A short array fails naming the source, and nothing past the data is read.
    std::istringstream shortIn(std::string("\x02\x00\x00\x00", 4), std::ios::binary);
    // The source holds a single integer, 2. Its length is passed explicitly because the zero bytes
    // would otherwise end the string early.
    BlockReader reader(shortIn, "short.zel");
    // Reading the count uses up the four bytes, so two floats of 4 bytes each are claimed while
    // none remain. The check fails before anything would be allocated or read for them.
    EXPECT_THROW(reader.CheckCount(reader.ReadInt32(), 4, "floats"), BlockDataError);
    float two[2];
    try {
        reader.ReadFloats(two, 2);
        ADD_FAILURE() << "read past the end";
    } catch (const BlockDataError& error) {
        EXPECT_STREQ(error.what(), "Bad data in short.zel: unexpected end of data.");
    }
}
