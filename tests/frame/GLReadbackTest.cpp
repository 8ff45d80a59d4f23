// Draws through the OpenGL renderer on a real window and reads the pixels back. Needs a display
// (the test command provides one); without one it skips, under CI=true it fails.
#include <gtest/gtest.h>

#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "render/GLRenderer.h"
#include "render/Image.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/GLTestWindow.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// The point of the viewport that lands on the centre of pixel (x, y), y counted from the bottom.
Vertex2 PixelCentre(int x, int y) {
    return Vertex2((static_cast<float>(x) + 0.5f) / kWidth,
                   (static_cast<float>(y) + 0.5f) / kHeight);
}

const uint8_t* PixelAt(const Image& image, int column, int row) {
    return image.Pixels().Data() + (static_cast<std::size_t>(row) * image.Width() + column) * 4;
}

}  // namespace

TEST(GLReadback, PointsDrawnIn2DReadBackTopRowFirst) {
    ZEL_REQUIRE_DISPLAY();
    GLTestWindow gl("readback", kWidth, kHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();
    renderer.Begin2D();
    renderer.SetBlendMode(0);
    renderer.BindTexture(0);
    renderer.Clear();
    const Vertex2 low = PixelCentre(10, 5);
    const Vertex2 high = PixelCentre(50, 28);
    renderer.DrawPoints2D(1, &low, Vertex4(1, 0, 0, 1), Vertex2(0, 0));
    renderer.DrawPoints2D(1, &high, Vertex4(0, 1, 0, 1), Vertex2(0, 0));
    renderer.Flush();

    std::unique_ptr<Image> image = renderer.ReadPixels(0, 0, 0, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), kWidth);
    ASSERT_EQ(image->Height(), kHeight);
    const uint8_t* red = PixelAt(*image, 10, kHeight - 1 - 5);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    const uint8_t* green = PixelAt(*image, 50, kHeight - 1 - 28);
    EXPECT_EQ(green[0], 0);
    EXPECT_EQ(green[1], 255);
    const uint8_t* background = PixelAt(*image, 30, 15);
    EXPECT_EQ(background[0], 0);
    EXPECT_EQ(background[1], 0);
}
