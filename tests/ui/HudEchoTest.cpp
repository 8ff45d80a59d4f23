// Without dialogs the HUD's message lines also reach standard error, so that runs without a
// display (tests, servers) see the errors they carry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/ScopedEnv.h"
#include "ui/DisplayManager.h"

TEST(HudEcho, EveryMessageLineIsPrintedWithoutDialogs) {
    DisplayManager display(nullptr, "", "");
    testsupport::ScopedEnv env{{"ZEL_NO_DIALOGS", "1"}};
    testing::internal::CaptureStderr();
    display.AddMessage("Write failed: Can't write TGA file ZelScr1.tga.", 0, 0, 0, -1, -1);
    display.AddMessage("Wrote: nodes.NDS", 1, 0, 0, 1, 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quarrytide: Write failed: Can't write TGA file ZelScr1.tga.\n"
              "Quarrytide: Wrote: nodes.NDS\n");

    // With dialogs the lines are only drawn.
    env.Set("ZEL_NO_DIALOGS", nullptr);
    testing::internal::CaptureStderr();
    display.AddMessage("drawn only", 0, 0, 0, -1, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    env.Set("ZEL_NO_DIALOGS", "1");
    EXPECT_EQ(display.GetMessageCount(), 3);
}
