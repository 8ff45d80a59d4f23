// Loading the game's level from its file name: room files and level files, the object file,
// the error texts, the mission start and the one start of play on the game thread.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "stream/Event.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/ZelRoom.h"

namespace {

struct LoadResult {
    int result;
    std::string shown;  // what the message box said
};

LoadResult Load(Game& game, const std::string& name) {
    game.Loader().SetLevelFileName(name);
    testing::internal::CaptureStderr();
    const int result = game.Loader().LoadLevel();
    return {result, testing::internal::GetCapturedStderr()};
}

class LevelStart : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteThreeRoomLevel("test.lev", {});
        roomfix::WriteTextFile("test.LOB", "[Room1]\nObjCount=0\n");
        roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom({}));
    }

    testsupport::ScopedWorkDir dir_{"start"};
};

}  // namespace

TEST_F(LevelStart, LevelAndRoomFilesLoadAndStartPlayOnce) {
    for (const char* name : {"test.lev", "single.zel"}) {
        SCOPED_TRACE(name);
        Game game;
        const LoadResult loaded = Load(game, name);
        EXPECT_EQ(loaded.result, 1) << loaded.shown;
        EXPECT_EQ(game.Loader().GetLevelState(), kLevelLoaded);
        ASSERT_NE(game.GetLevel(), nullptr);
        EXPECT_NE(game.GetLevel()->GetStartRoom(), nullptr);
        // Off the game thread the start of play is posted to it, once.
        EXPECT_EQ(game.RealTimeQueue().Size(), 1u);
    }
    Game game;
    ASSERT_EQ(Load(game, "test.lev").result, 1);
    EXPECT_EQ(game.GetLevel()->GetRoomCount(), 3);
}

TEST_F(LevelStart, BrokenFilesAreShownAndLeaveNoLevel) {
    roomfix::WriteTextFile("notroom.zel", std::string("\x09\0\0\0\1\0\0\0\0\0\0\0", 12));
    roomfix::WriteTextFile("nolob.lev",
                           "[Level]\nStartRoom=1\nNumRooms=1\n[Room1]\nTemplate=single.zel\n");
    roomfix::WriteTextFile("mixed.Lev", "");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"gone.lev", "Quarrytide: Can't open file for input: gone.lev\n"},
        {"mixed.Lev", "Quarrytide: Unknown file extension.\n"},
        {"notroom.zel", "Quarrytide: Not a room file.\n"},
        {"nolob.lev", "Quarrytide: Can't open file for input: nolob.LOB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        // A good level first: a failed load afterwards leaves none.
        ASSERT_EQ(Load(game, "single.zel").result, 1);
        const LoadResult failed = Load(game, c.name);
        EXPECT_EQ(failed.result, 0);
        EXPECT_EQ(failed.shown, c.text);
        EXPECT_EQ(game.GetLevel(), nullptr);
        EXPECT_EQ(game.Loader().GetLevelState(), kLevelIdle);
    }
}

TEST_F(LevelStart, UploadsFromTheLoadThreadArePostedToTheGameThread) {
    roomfix::WriteSolidTga("tga/wall.tga", 128, 128, 200, 200, 200);
    roomfix::BoxRoomPlan shape;
    shape.textures = {"wall.tga"};
    shape.wallTexture = 0;
    Game game;
    game.Prefs().SetFlag(kPrefShadowMaps, true);
    RecordingRenderer renderer(&game);
    Level level(roomfix::BoxRoom(shape), "lit.zel");
    // This thread is not the game thread: nothing may reach the renderer.
    level.LoadTextures(renderer);
    level.ComputeLighting(renderer);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(game.RealTimeQueue().Size(), 2u);
    // The game thread runs them: textures first, then the shadow maps sized from them.
    testsupport::RunRealTimeUntil(game, 0x7fffffff);
    EXPECT_EQ(renderer.Count("CreateTexture"), 1);
    EXPECT_EQ(renderer.Count("CreateAlphaTexture"), 4);
    for (const auto& [id, image] : renderer.uploads) {
        if (image->Bits() == 8) {
            EXPECT_EQ(image->Width(), 16);
        }
    }
}
