// The end of the AI link: the library is always told and closed, and no wait of its AI thread
// outlives the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "core/CAICommands.h"
#include "core/WaitEvent.h"
#include "frame/Game.h"
#include "link/AIHost.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

TEST(AILinkEnd, AGameThatNeverRanStillEndsAndClosesTheLibrary) {
    testsupport::ScopedWorkDir dir("ailink-end");
    const testsupport::ScopedEnv env{
        {"ZEL_NO_DIALOGS", "1"}, {"TACMIND_START_DELAY_MS", "10"}, {"TACMIND_TRACE", "1"}};
    roomfix::WriteTextFile("Preferences.ini",
                           std::string("[AI]\nDLL=") + ZEL_BINARY_DIR + "/ai/Tacmind.so\n");
    roomfix::WriteTextFile("AI.rsp",
                           "[Speakers]\nSPEAKERLIST=Speaker1\n[Speaker1]\nSPEAKERSTRING=Command\n"
                           "SPEAKERID=1\n");
    {
        Game game;
        ASSERT_TRUE(game.GetAIHost()->HasLibrary()) << "the built library did not load";
        // The window cannot be made: the game thread never runs.
        EXPECT_FALSE(game.Threads().Init("none.lev",
                                         [](const platform::WindowParams&, platform::WindowError&,
                                            std::string&) -> std::unique_ptr<platform::Window> {
                                             throw std::runtime_error("no display");
                                         }));
        // The library's trace opens when its thread starts; the end is told after that.
        for (int i = 0; i < 500 && !std::ifstream("aiDEBUG.TXT").is_open(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The library's trace tells what it received and that its thread stopped.
    std::ifstream log("aiDEBUG.TXT");
    ASSERT_TRUE(log.is_open());
    std::stringstream text;
    text << log.rdbuf();
    const std::string trace = text.str();
    const std::size_t toggle = trace.find("msg=NPC_TIME_TOGGLE received");
    const std::size_t end = trace.find("msg=NPC_MISSION_END received");
    EXPECT_NE(toggle, std::string::npos) << trace;
    EXPECT_NE(end, std::string::npos) << trace;
    EXPECT_LT(toggle, end) << "the time toggle comes first";
    EXPECT_NE(trace.find("stopped thread - aiDEBUG.TXT closed"), std::string::npos) << trace;
}

TEST(AILinkEnd, ANodeDeletionNotYetAppliedIsReleasedAtTheEnd) {
    testsupport::ScopedWorkDir dir("ailink-nodes");
    auto applied = std::make_shared<WaitEvent>();
    {
        Game game;
        game.GetAIHost()->ReceiveCommand(std::make_unique<CAIDeleteNodesCmd>(5000, applied));
        EXPECT_FALSE(applied->IsSet());
    }
    EXPECT_TRUE(applied->IsSet());
}
