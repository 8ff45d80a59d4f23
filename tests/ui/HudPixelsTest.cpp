// The player's HUD and the statistics overlay of the run folder drawn by OpenGL on the test
// display: text pixels appear where their text elements lie, and nowhere else in those rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/BBox2.h"
#include "platform/Clock.h"
#include "render/Image.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/ScopedWorkDir.h"
#include "ui/DisplayManager.h"
#include "ui/HudElement.h"
#include "ui/HudScreenCache.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Pixels of the box (in HUD units of 640 x 480, y up) whose colour is near (r, g, b) in 0..255.
int PixelsNear(const Image& image, int x1, int y1, int x2, int y2, int r, int g, int b) {
    int count = 0;
    for (int y = y1; y < y2; ++y) {
        const int row = kHeight - 1 - y;  // row 0 of the image is the top
        for (int x = x1; x < x2; ++x) {
            const uint8_t* p =
                image.Pixels().Data() +
                (static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(x)) * 4;
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40)
                ++count;
        }
    }
    return count;
}

std::unique_ptr<Image> Draw(GLRenderer& renderer, HudElement& screen) {
    renderer.SetViewport(BBox2(Vertex2(0, 0), Vertex2(1, 1)));
    renderer.Clear();
    renderer.Begin2D();
    renderer.SetBlendMode(1);
    renderer.BindTexture(0);
    screen.Draw(renderer, Vertex2(0, 0));
    renderer.Flush();
    return renderer.ReadPixels(0, 0, 0, 0);
}

}  // namespace

TEST(HudPixels, ThePlayersHudAndTheStatisticsShowTheirTexts) {
    ZEL_REQUIRE_DISPLAY();
    testsupport::ScopedWorkDir dir("hud_pixels");
    const fs::path files = fs::path(ZEL_SOURCE_DIR) / "data" / "files";
    for (const char* name : {"Player.hud", "UnitView.hud", "Stats.hud"})
        fs::copy_file(files / name, name);
    GLTestWindow gl("hud pixels", kWidth, kHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();

    DisplayManager display(nullptr, "", "Stats.hud");
    display.AddMessage("Bang! No gun.", 1.0f, 0.0f, 0.0f, 1.0f, -1);  // red, in line 1
    HudElement* player = display.GetScreenCache().GetScreen("Player.hud");
    ASSERT_NE(player, nullptr);
    std::unique_ptr<Image> image = Draw(renderer, *player);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), kWidth);
    // Line 1 lies from y 458 to 476, from x 8: its text is red, the rest of the row is not.
    EXPECT_GT(PixelsNear(*image, 8, 458, 140, 476, 255, 0, 0), 30);
    EXPECT_EQ(PixelsNear(*image, 300, 458, 632, 476, 255, 0, 0), 0);
    // The frame of the unit view in the upper right corner.
    EXPECT_GT(PixelsNear(*image, 470, 310, 640, 440, 179, 204, 179), 100);

    HudElement* stats = display.GetScreenCache().GetScreen("Stats.hud");
    ASSERT_NE(stats, nullptr);
    image = Draw(renderer, *stats);
    ASSERT_NE(image, nullptr);
    // "FPS" in light green at (524, 452) and the rate right-aligned before x 632.
    EXPECT_GT(PixelsNear(*image, 524, 452, 566, 472, 153, 255, 153), 20);
    EXPECT_GT(PixelsNear(*image, 600, 452, 632, 472, 153, 255, 153), 5) << "the rate, 0";
    EXPECT_EQ(PixelsNear(*image, 0, 0, 500, 440, 153, 255, 153), 0);
}
