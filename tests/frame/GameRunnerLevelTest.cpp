// A level started inline on the game thread (no loading screen) plays at once, whatever the
// start screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedWorkDir.h"

namespace {

// A game with a window and a start screen named in its preferences; the level "single.zel".
class InlineLevelStart : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n[Misc]\nStartGameHUD=Start.hud\n");
        roomfix::WriteTextFile("Start.hud",
                               "[Start]\nType=Button\nX2=1\nY2=1\nButtonFunc=bStartGame\n");
        roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom({}));
        game_ = std::make_unique<Game>();
        ASSERT_TRUE(game_->Threads().Init(
            "single.zel", [](const platform::WindowParams&, platform::WindowError&, std::string&) {
                return std::make_unique<FakeWindow>(640, 480);
            }));
        ASSERT_EQ(game_->Prefs().startGameHud, "Start.hud");
    }
    void TearDown() override {
        game_->RealTimeQueue().Clear();
        game_->GameTimeQueue().Clear();
    }

    testsupport::ScopedWorkDir dir_{"level_start_roads"};
    std::unique_ptr<Game> game_;
};

}  // namespace

TEST_F(InlineLevelStart, AnInlineLoadPlaysAtOnceThoughAStartScreenIsNamed) {
    // No "single.hud" and no briefing screen: the level loads inline.
    GameRunner runner(game_.get());
    runner.StartLevel("single.zel");
    EXPECT_EQ(game_->Loader().GetLevelState(), kLevelLoaded);
    EXPECT_EQ(runner.GetState(), kRunnerPlaying);
    EXPECT_FALSE(game_->GameTimeQueue().Empty()) << "play began: the visibility checks run";
}
