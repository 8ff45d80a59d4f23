/*
 * Checks the message lines, the frame counter and the screen setters of a DisplayManager that has
 * no game and no screen files. Time comes from a variable that each test advances by hand, so
 * expiry and frame rates are exact. Tests add lines or count frames, move the clock, then read the
 * result back through the getters, where message numbers start at 1.
 */
#include "tests/support/ScopedClock.h"
#include "ui/DisplayManager.h"

#include <gtest/gtest.h>

namespace {

// A display manager on a clock that the test moves.
struct ManagerFixture {
    ManagerFixture() { display = std::make_unique<DisplayManager>(nullptr, "", ""); }

    uint32_t now = 1000;
    // The clock follows later changes to now, so now is declared first. The constructor body makes
    // the display after both, already on the test's clock.
    testsupport::ScopedClock clock{now};
    std::unique_ptr<DisplayManager> display;
};

}  // namespace

TEST(DisplayManager, AFifthMessageDropsTheOldest) {
    ManagerFixture f;
    for (const char* text : {"one", "two", "three", "four", "five"}) {
        // The arguments are the text, four colour components and the lifetime in milliseconds.
        f.display->AddMessage(text, 1, 0, 0, 1, -1);
    }
    EXPECT_EQ(f.display->GetMessageCount(), 4);
    EXPECT_EQ(f.display->GetMessage(1), "two");
    EXPECT_EQ(f.display->GetMessage(4), "five");
    EXPECT_EQ(f.display->GetMessageColour(4).x, 1.0f);
    EXPECT_EQ(f.display->GetMessage(5), "");
}

TEST(DisplayManager, LinesExpireInOnePassAndKeepTheirOrder) {
    ManagerFixture f;
    f.display->AddMessage("short", 0, 0, 0, -1, 100);
    f.display->AddMessage("default", 0, 0, 0, -1, -1);  // MessageTime: 10000 without a game
    f.display->AddMessage("also short", 0, 0, 0, -1, 100);
    f.display->AddMessage("zero", 0, 0, 0, -1, 0);
    f.display->ExpireMessages();
    EXPECT_EQ(f.display->GetMessageCount(), 4) << "an expiry at now is not passed yet";

    // The two lines of 100 ms added at 1000 end at 1100, and the time is now 1101.
    f.now += 101;
    f.display->ExpireMessages();
    EXPECT_EQ(f.display->GetMessageCount(), 1);
    EXPECT_EQ(f.display->GetMessage(1), "default");
    EXPECT_EQ(f.display->GetMessage(2), "") << "freed slots are emptied";

    f.now += 10000;
    f.display->ExpireMessages();
    EXPECT_EQ(f.display->GetMessageCount(), 0);
}

TEST(DisplayManager, ClearResetsTextAndColour) {
    ManagerFixture f;
    f.display->AddMessage("x", 1, 1, 1, 1, -1);
    f.display->ClearMessages();
    EXPECT_EQ(f.display->GetMessageCount(), 0);
    EXPECT_EQ(f.display->GetMessage(1), "");
    EXPECT_EQ(f.display->GetMessageColour(1).w, -1.0f);
}

TEST(DisplayManager, FrameRateChangesAtMostOncePerSecond) {
    ManagerFixture f;
    for (int i = 0; i < 10; ++i) {
        // Ten frames end exactly at 1000 ms, which does not close the interval yet; the eleventh,
        // at 1100 ms, gives 11 / 1100 * 1000 = 10.
        f.now += 100;
        f.display->CountFrame();
    }
    EXPECT_EQ(f.display->GetFramesPerSecond(), 0.0f) << "the first second is still counting";
    f.now += 100;
    f.display->CountFrame();
    EXPECT_NEAR(f.display->GetFramesPerSecond(), 11.0f / 1100.0f * 1000.0f, 1e-3);
}

TEST(DisplayManager, MissingScreensDrawNothing) {
    ManagerFixture f;
    EXPECT_EQ(f.display->SetMainScreen(""), nullptr);
    EXPECT_EQ(f.display->SetOverlayScreen("missing.hud"), nullptr);
}
