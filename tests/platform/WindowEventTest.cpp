/*
 * Checks that a mouse position in pixels becomes a fraction of the client area, with y counted
 * from the bottom, and that a width or height of zero or less gives no move.
 */
#include "platform/WindowEvent.h"

#include <gtest/gtest.h>

TEST(MouseMoveInClient, PixelsBecomeFractionsWithYUp) {
    struct Case {
        int x, y, width, height;
        float wantX, wantY;
    };
    // For 384, 264 in 640 by 480, x is 384 / 640 = 0.6 and y is 1 - 264 / 480 = 0.45.
    const Case cases[] = {
        {160, 120, 640, 480, 0.25f, 0.75f},
        {0, 0, 640, 480, 0.0f, 1.0f},  // the top left corner
        {640, 480, 640, 480, 1.0f, 0.0f},
        {384, 264, 640, 480, 0.6f, 0.45f},
        {-32, 500, 640, 480, -0.05f, 1.0f - 500.0f / 480.0f},  // outside stays outside
    };
    for (const Case& c : cases) {
        const auto move = platform::MouseMoveInClient(c.x, c.y, c.width, c.height);
        ASSERT_TRUE(move.has_value()) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(move->x, c.wantX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(move->y, c.wantY) << c.x << "," << c.y;
    }
}

TEST(MouseMoveInClient, NoMoveWithoutAClientArea) {
    EXPECT_FALSE(platform::MouseMoveInClient(10, 10, 0, 0).has_value());
    EXPECT_FALSE(platform::MouseMoveInClient(10, 10, 640, 0).has_value());
    EXPECT_FALSE(platform::MouseMoveInClient(10, 10, 0, 480).has_value());
    EXPECT_FALSE(platform::MouseMoveInClient(10, 10, -5, 480).has_value());
}
