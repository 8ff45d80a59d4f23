/*
 * Runs a DisplayManager with a real Game, HUD files written to a temporary folder, and a renderer
 * that records its drawing calls. Each test writes its screen files, makes them the main or
 * overlay screen, then clicks or draws and counts the recorded operations. Failures are expected
 * to show up as message lines, not to stop the display. The recorded counts add up over the whole
 * test, so a later expectation includes the earlier frames.
 */
#include "tests/support/ScopedClock.h"
#include "ui/DisplayManager.h"

#include <gtest/gtest.h>

#include "frame/Game.h"
#include "tests/support/ScopedWorkDir.h"
#include "tests/ui/HudTestSupport.h"
#include "ui/HudButton.h"
#include "ui/HudList.h"

namespace {

using hudtest::WriteFile;

// A display manager of a game (Display2D as given, no AI library, no window) on a clock the
// test moves.
struct GameDisplay {
    // Both files are written before the game and the display exist, because these take the
    // Display2D setting and the statistics screen from them.
    explicit GameDisplay(bool display2D) {
        WriteFile("Preferences.ini",
                  std::string("[AI]\nDLL=no_ai_here.so\n[Graphics]\nDisplay2D=") +
                      (display2D ? "1" : "0") + "\n");
        WriteFile("Stats.hud", "[Stats]\nType=Points\nNum=1\nX1=0.5\nY1=0.5\n");
        game = std::make_unique<Game>();
        display = std::make_unique<DisplayManager>(game.get(), "", "Stats.hud",
                                                   std::make_unique<hudtest::FakeRasteriser>());
    }

    // The order of the members matters. The work folder comes first, so that the files of the
    // constructor land in it, and it goes last. The display is declared after the game, whose raw
    // pointer it holds, and so is destroyed before it.
    testsupport::ScopedWorkDir dir{"hud_display"};
    uint32_t now = 1000;
    testsupport::ScopedClock clock{now};
    std::unique_ptr<Game> game;
    std::unique_ptr<DisplayManager> display;
    hudtest::HudRenderer renderer;
};

// The body of a button section whose box covers the whole view, so that a click in the middle hits
// it. The caller puts the section name in front.
const char* const kFlashingButton =
    "Type=Button\nX1=0\nY1=0\nX2=1\nY2=1\nButtonFunc=bFlashBorder\n";

}  // namespace

TEST(DisplayScreens, AClickReachesTheOverlayThenTheMainScreenAndBoth) {
    GameDisplay d(true);
    WriteFile("Main.hud", std::string("[Main]\n") + kFlashingButton);
    WriteFile("Over.hud", std::string("[Over]\n") + kFlashingButton);
    auto* main = dynamic_cast<HudButton*>(d.display->SetMainScreen("Main.hud"));
    auto* over = dynamic_cast<HudButton*>(d.display->SetOverlayScreen("Over.hud"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(over, nullptr);
    // One click flashes both buttons: the overlay does not swallow it, although it covers the main
    // screen completely.
    d.display->Click(Vertex2(0.5f, 0.5f));
    EXPECT_TRUE(over->IsFlashing());
    EXPECT_TRUE(main->IsFlashing());
    EXPECT_EQ(d.game->RealTimeQueue().Size(), 2u) << "each flash's end is on the real-time queue";

    EXPECT_EQ(d.display->SetMainScreen("Main.hud"), main) << "the cached tree, with its state";
    EXPECT_EQ(d.display->SetOverlayScreen(""), nullptr);
    EXPECT_EQ(d.display->GetOverlayScreen(), nullptr);
    // Broken.hud was not written. SetMainScreen then leaves no main screen at all, unlike
    // ShowMainScreen, which keeps the one shown.
    EXPECT_EQ(d.display->SetMainScreen("Broken.hud"), nullptr);
    EXPECT_EQ(d.display->GetMainScreen(), nullptr);
}

TEST(DisplayScreens, FramesDrawTheScreensAndTheStatisticsWhenAskedFor) {
    GameDisplay d(true);
    WriteFile("Main.hud", "[Main]\nType=Lines\nNum=2\nX2=1\nY2=1\n");
    d.display->SetMainScreen("Main.hud");
    d.display->DrawFrame(d.renderer);
    // The main screen is drawn and the frame presented once; Stats.hud is the only screen with
    // points, so their count tells whether the statistics were drawn.
    EXPECT_EQ(d.renderer.CountDrawn("Lines"), 1);
    EXPECT_EQ(d.renderer.CountDrawn("Points"), 0);
    EXPECT_EQ(d.renderer.CountDrawn("Swap"), 1);
    d.display->ToggleShowStats();
    d.display->DrawFrame(d.renderer);
    EXPECT_EQ(d.renderer.CountDrawn("Points"), 1) << "the statistics over the screens";
    EXPECT_EQ(d.renderer.drawn.back().op, "Swap");

    // Without a loading screen nothing is presented.
    d.display->DrawLoadingScreen(d.renderer);
    // Still the two swaps of the two DrawFrame calls.
    EXPECT_EQ(d.renderer.CountDrawn("Swap"), 2);
}

TEST(DisplayScreens, WithoutThe2DDisplayLinesWaitAndOnlyTheStatisticsShow) {
    GameDisplay d(false);
    WriteFile("Main.hud", "[Main]\nType=Lines\nNum=2\nX2=1\nY2=1\n");
    d.display->SetMainScreen("Main.hud");
    d.display->AddMessage("short", 0, 0, 0, -1, 100);
    // The line was due at 1100 and the time is now 1200, so an expiry pass would remove it.
    d.now += 200;
    d.display->ToggleShowStats();
    d.display->DrawFrame(d.renderer);
    EXPECT_EQ(d.display->GetMessageCount(), 1) << "not expired while the 3D view is drawn";
    EXPECT_EQ(d.renderer.CountDrawn("Lines"), 0);
    EXPECT_EQ(d.renderer.CountDrawn("Points"), 1);
    d.display->DrawLoadingScreen(d.renderer);
    // DrawLoadingScreen does run the expiry pass, even with the 2D display off and no loading
    // screen.
    EXPECT_EQ(d.display->GetMessageCount(), 0);
}

TEST(DisplayScreens, AViewRoomThatCannotBeLoadedIsReportedOnceAndTheClockComesBack) {
    GameDisplay d(true);
    WriteFile("View.hud",
              "[View]\nType=ViewWindow\nX2=0.5\nY2=0.5\nRoom=missing.zel\nTimeScale=2\n"
              "ButtonFunc=bFlashBorder\n");
    HudElement* view = d.display->SetMainScreen("View.hud");
    ASSERT_NE(view, nullptr);
    // A recognisable frame time. The view has a time scale of its own, so reading 1234 after
    // drawing shows that the renderer's clock was put back.
    d.renderer.SetFrameTime(1234);
    view->Draw(d.renderer, Vertex2(0, 0));
    // The second draw must not add a second message line; the count of 1 below depends on it.
    view->Draw(d.renderer, Vertex2(0, 0));
    EXPECT_EQ(d.renderer.GetFrameTime(), 1234);
    EXPECT_EQ(d.display->GetMessageCount(), 1);
    EXPECT_EQ(d.display->GetMessage(1), "Can't open file for input: missing.zel");
    EXPECT_EQ(d.renderer.CountDrawn("Viewport"), 0) << "no room, no location: no view";
    // The view has a ButtonFunc and takes clicks even without its room, so the next draw outlines
    // it.
    d.display->Click(Vertex2(0.5f, 0.5f));
    view->Draw(d.renderer, Vertex2(0, 0));
    EXPECT_EQ(d.renderer.CountDrawn("LineStrip"), 1) << "only its flash outline";
}

TEST(DisplayScreens, AScreenThatCannotBeShownKeepsTheOneShownAndALineNamesTheFile) {
    GameDisplay d(true);
    WriteFile("Main.hud", "[Main]\nType=Lines\nNum=2\nX2=1\nY2=1\n");
    ASSERT_TRUE(d.display->ShowMainScreen("Main.hud"));
    HudElement* shown = d.display->GetMainScreen();
    WriteFile("Empty.hud", "");
    WriteFile("Wide.hud", "[Wide]\nType=Text\nWidth=1e30\n");
    WriteFile("Tiny.hud", "[Info]\nScaleX=1e-30\n[Tiny]\nType=Text\n");
    WriteFile("Fast.hud", "[Fast]\nType=ViewWindow\nX2=1\nY2=1\nTimeScale=1e30\n");
    // Each case is a file that fails for a different reason, with the exact line the player gets.
    // The first file is missing and the second has no section; the others hold numbers out of
    // range. Tiny.hud gives no Width: the 80 in its message is the width used without one, which
    // becomes far too large only through the ScaleX of 1e-30.
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"Player.hud", "Can't open file for input: Player.hud"},
        {"Empty.hud", "Empty.hud: no screen in section [Empty]"},
        // Sizes and clocks that no integer of a frame holds.
        {"Wide.hud", "Bad Width 1e+30 in section [Wide] of HUD screen Wide.hud."},
        {"Tiny.hud", "Bad Width 80 in section [Tiny] of HUD screen Tiny.hud."},
        {"Fast.hud", "Bad TimeScale 1e+30 in section [Fast] of HUD screen Fast.hud."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(d.display->ShowMainScreen(c.file));
        EXPECT_EQ(d.display->GetMainScreen(), shown) << "the screen shown stays";
        // The newest line has the highest number. The fifth failure drops the oldest line, so the
        // count stays at 4 and still points at the newest.
        const int lines = d.display->GetMessageCount();
        ASSERT_GT(lines, 0);
        EXPECT_EQ(d.display->GetMessage(lines), c.expected);
    }
    d.display->DrawFrame(d.renderer);
    EXPECT_EQ(d.renderer.CountDrawn("Lines"), 1) << "the screen kept is drawn";
    // The result is false here too, although the call did remove the screen, so false alone does
    // not mean that the old screen was kept.
    EXPECT_FALSE(d.display->ShowMainScreen(""));
    EXPECT_EQ(d.display->GetMainScreen(), nullptr) << "an empty name still removes the screen";
}

TEST(DisplayScreens, AViewRoomThatIsNoRoomFileIsReportedNamingTheFile) {
    GameDisplay d(true);
    WriteFile("Junk.zel", "garbage bytes, no block type of the game");
    WriteFile("View.hud", "[View]\nType=ViewWindow\nX2=0.5\nY2=0.5\nRoom=Junk.zel\n");
    HudElement* view = d.display->SetMainScreen("View.hud");
    // A bad room file does not make the screen fail: the view element still exists, and the error
    // becomes a message line.
    ASSERT_NE(view, nullptr);
    view->Draw(d.renderer, Vertex2(0, 0));
    ASSERT_EQ(d.display->GetMessageCount(), 1);
    EXPECT_EQ(d.display->GetMessage(1), "Junk.zel: Unknown block ID.");
}
