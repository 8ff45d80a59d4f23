// Damaged files given to the game: every failure is a text of the game's own that names what is
// wrong, never the standard library's, and nothing of the level is left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <streambuf>

#include "core/ZelError.h"
#include "frame/Game.h"
#include "render/Image.h"
#include "render/TgaFile.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/NavNodeBlock.h"

namespace {

// The bytes of a room file up to the first byte of the payload of its first block of the type
// plus `into` more bytes.
std::string CutInside(const std::string& bytes, int type, std::size_t into) {
    std::ostringstream header(std::ios::binary);
    blockio::WriteHeader(header, type, 1);
    const std::size_t at = bytes.find(header.str());
    EXPECT_NE(at, std::string::npos) << "no block of type " << type;
    return bytes.substr(0, at + header.str().size() + into);
}

// What LoadLevel shows (on standard error, without dialogs) for the level file.
std::string ShownLoading(const std::string& name) {
    Game game;
    game.Loader().SetLevelFileName(name);
    testing::internal::CaptureStderr();
    const int result = game.Loader().LoadLevel();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0) << name;
    EXPECT_EQ(game.GetLevel(), nullptr) << name;
    return shown;
}

class BadFiles : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    testsupport::ScopedWorkDir dir_{"badfiles"};
};

}  // namespace

TEST_F(BadFiles, BrokenRoomFilesAreRefusedWithTheirOwnTexts) {
    roomfix::BoxRoomPlan shape;
    shape.portals = {{1, roomfix::Wall::kPlusX}};
    const std::string room = roomfix::BlockBytes(*roomfix::BoxRoom(shape));
    roomfix::WriteTextFile("empty.zel", "");
    roomfix::WriteTextFile("short.zel", std::string("\x0a\0\0\0", 4));
    roomfix::WriteTextFile("cut16.zel", room.substr(0, 16));
    roomfix::WriteTextFile("cutportal.zel", CutInside(room, kBlockPortal, 20));
    roomfix::WriteTextFile("cutanchor.zel", CutInside(room, kBlockZelAnchor, 40));
    // A level whose second room file ends inside its first block.
    roomfix::WriteThreeRoomLevel("cut.lev", {});
    roomfix::WriteTextFile("cut.LOB", "[Room1]\nObjCount=0\n");
    roomfix::WriteTextFile("room2.zel", roomfix::ReadFileBytes("room2.zel").substr(0, 16));
    const struct {
        const char* name;
        const char* text;  // what is shown, or how its one line starts
    } cases[] = {
        {"empty.zel", "Quarrytide: Not a room file.\n"},
        {"short.zel", "Quarrytide: Not a room file.\n"},
        {"cut16.zel", "Quarrytide: Bad data in cut16.zel: unexpected end of data.\n"},
        // Cut inside their meshes: what the mesh reader found follows the file name.
        {"cutportal.zel", "Quarrytide: Problem Reading portal. Bad data in cutportal.zel: "},
        {"cutanchor.zel", "Quarrytide: Problem Reading ZelAnchor. Bad data in cutanchor.zel: "},
        {"cut.lev", "Quarrytide: Bad data in room2.zel: unexpected end of data.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = ShownLoading(c.name);
        // The whole line, or its start followed by the one line's rest.
        EXPECT_EQ(shown.substr(0, std::string(c.text).size()), c.text);
        EXPECT_EQ(shown.find('\n'), shown.size() - 1) << shown;
        EXPECT_EQ(shown.find("basic_ios"), std::string::npos) << shown;
    }
}

namespace {

// A stream buffer whose every write fails, as on a full disk.
class FullDisk : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

}  // namespace

TEST(TgaWrite, AFailedWriteIsAnErrorNamingTheFile) {
    const Image image(4, 2, 24, 0);
    for (const bool throwing : {false, true}) {
        SCOPED_TRACE(throwing);
        FullDisk disk;
        std::ostream out(&disk);
        if (throwing)
            out.exceptions(std::ios::failbit | std::ios::badbit);
        try {
            WriteTga(out, image, "ZelScr1.tga");
            ADD_FAILURE() << "the failed write was reported as written";
        } catch (const ZelError& error) {
            EXPECT_STREQ(error.what(), "Write failed: Can't write TGA file ZelScr1.tga.");
        }
    }
}

TEST(BlockRegistry, EveryTypeOfTheTableReadsBack) {
    // The block types a stream can hold, with nav nodes among them.
    const int types[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 30, 32, 35, 36, 38, 48, 49, 55, 57};
    for (const int type : types)
        EXPECT_TRUE(IsRegisteredBlockType(type)) << type;

    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    NavNodeBlock(Vertex3(1.5f, -2.0f, 0.25f), 4.0f, 7.0f).Write(stream);
    BlockReader reader(stream, "nodes.NDS");
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    auto* node = dynamic_cast<NavNodeBlock*>(block.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), 48);
    EXPECT_EQ(node->GetPosition(), Vertex3(1.5f, -2.0f, 0.25f));
    EXPECT_EQ(node->GetCostWeight(), 4.0f);
    EXPECT_EQ(node->GetValueWeight(), 7.0f);
}
