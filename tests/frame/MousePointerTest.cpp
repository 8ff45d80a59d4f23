/*
 * Checks how a pointer treats movement in each of its modes. In mouse look, the distance from the
 * centre is posted as a real-time event and the cursor is put back to the centre; in the other
 * modes the position is only stored, to be used by clicks and by the drawn cross. Positions are
 * fractions of the client area with y growing upwards. The fake window records each cursor
 * placement, so tests clear that list before the step they measure, and taking events from the
 * fixture also removes them from the queue.
 */
#include "frame/MousePointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "actors/MotionEvents.h"
#include "frame/FrameEvents.h"
#include "tests/frame/InputFixture.h"
#include "tests/world/RecordingRenderer.h"

namespace {

// The cursor position the fake window receives for the centre of its 640 x 480 client area.
const platform::Rect kCentre{100 + 320, 200 + 240, 0, 0};

// Only the position counts; kCentre leaves its other two fields at 0, and they must not decide the
// match.
bool SameCursor(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top;
}

// Keeps the last batch of lines and counts the calls, so that a test can tell "drawn once" from
// "drawn again with the same points".
class LinesRenderer : public RecordingRenderer {
public:
    void DrawLines2D(int count, const Vertex2* points, const Vertex4& colour,
                     const Vertex2& offset) override {
        // Copied, because the caller's array need not outlive the call.
        lines.assign(points, points + count);
        lineColour = colour;
        lineOffset = offset;
        ++draws;
    }
    std::vector<Vertex2> lines;
    Vertex4 lineColour;
    // Starts at a value the test does not expect, so an offset of 0 proves that the draw call
    // passed it.
    Vertex2 lineOffset{-1.0f, -1.0f};
    int draws = 0;
};

TEST(MousePointer, StartsCentredInTheModeOfTheMouseLookPreference) {
    InputFixture f;
    // The fixture's window has a pointer of its own, which may already have placed the cursor.
    f.fake->cursor.clear();
    MousePointer looking(f.window, true);
    EXPECT_EQ(looking.GetMode(), MousePointer::kMouseLook);
    EXPECT_FLOAT_EQ(looking.GetX(), 0.5f);
    EXPECT_FLOAT_EQ(looking.GetY(), 0.5f);
    ASSERT_EQ(f.fake->cursor.size(), 1u);
    EXPECT_TRUE(SameCursor(f.fake->cursor[0], kCentre));
    MousePointer pointing(f.window, false);
    EXPECT_EQ(pointing.GetMode(), MousePointer::kHudCursor);
}

TEST(MousePointer, MouseLookPostsTheDeltaAndPutsTheCursorBack) {
    InputFixture f;
    MousePointer pointer(f.window, true);
    f.fake->cursor.clear();
    pointer.OnMove(0.6f, 0.45f);
    auto looks = f.TakeRealTimeEventsOf<MouseLookEvent>();
    ASSERT_EQ(looks.size(), 1u);
    // Measured from the centre: 0.6 - 0.5 = 0.1 and 0.45 - 0.5 = -0.05.
    EXPECT_NEAR(looks[0]->GetDelta().x, 0.1f, 1e-6f);
    EXPECT_NEAR(looks[0]->GetDelta().y, -0.05f, 1e-6f);
    ASSERT_EQ(f.fake->cursor.size(), 1u);
    EXPECT_TRUE(SameCursor(f.fake->cursor[0], kCentre));
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.5f);

    pointer.OnMove(0.5f, 0.5f);  // the warp back reports no movement
    EXPECT_TRUE(f.TakeRealTimeEvents().empty());
    // No second placement either. Putting the cursor back can itself arrive as a movement, and
    // answering that with another placement would never end.
    EXPECT_EQ(f.fake->cursor.size(), 1u);
}

TEST(MousePointer, OtherModesStoreThePositionAndClicksCarryIt) {
    InputFixture f;
    MousePointer pointer(f.window, false);
    pointer.OnMove(0.25f, 0.75f);
    EXPECT_TRUE(f.TakeRealTimeEvents().empty());
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.25f);
    EXPECT_FLOAT_EQ(pointer.GetY(), 0.75f);
    // A click takes no position of its own; it carries the one stored by the last move.
    pointer.Click();
    auto clicks = f.TakeRealTimeEventsOf<MouseClickEvent>();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_FLOAT_EQ(clicks[0]->GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(clicks[0]->GetPosition().y, 0.75f);
}

TEST(MousePointer, WindowEventsReachThePointerAsEvents) {
    InputFixture f;
    // The window's own pointer, since that is the one its events reach.
    MousePointer& pointer = *f.window->GetMousePointer();
    pointer.SetMode(MousePointer::kMouseLook);
    // Client pixel (384, 264) of 640 x 480.
    f.window->HandleEvent(platform::MouseMove{384.0f / 640.0f, 1.0f - 264.0f / 480.0f});
    // 384 / 640 = 0.6 and 1 - 264 / 480 = 0.45. Pixel rows count downwards and the pointer's y
    // upwards, hence the subtraction.
    auto looks = f.TakeRealTimeEventsOf<MouseLookEvent>();
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_NEAR(looks[0]->GetDelta().x, 0.1f, 1e-6f);
    EXPECT_NEAR(looks[0]->GetDelta().y, -0.05f, 1e-6f);
    f.window->HandleEvent(platform::MouseButton{platform::MouseButtonId::kLeft, false});
    f.window->HandleEvent(platform::MouseButton{platform::MouseButtonId::kRight, true});
    EXPECT_TRUE(f.TakeRealTimeEventsOf<MouseClickEvent>().empty())
        << "only the left button's press clicks";
    f.window->HandleEvent(platform::MouseButton{platform::MouseButtonId::kLeft, true});
    EXPECT_EQ(f.TakeRealTimeEventsOf<MouseClickEvent>().size(), 1u);
}

TEST(MousePointer, NextModeCyclesAndMouseLookRecentres) {
    InputFixture f;
    MousePointer pointer(f.window, false);
    pointer.OnMove(0.1f, 0.2f);
    f.fake->cursor.clear();
    pointer.NextMode();
    EXPECT_EQ(pointer.GetMode(), MousePointer::kMouseLook);
    EXPECT_FLOAT_EQ(pointer.GetX(), 0.5f);
    EXPECT_FLOAT_EQ(pointer.GetY(), 0.5f);
    // Entering mouse look places the cursor once. Without that, the first move would be measured
    // from a cursor still at (0.1, 0.2) and swing the view.
    EXPECT_EQ(f.fake->cursor.size(), 1u);
    pointer.NextMode();
    EXPECT_EQ(pointer.GetMode(), MousePointer::kFree);
    pointer.OnMove(0.3f, 0.3f);
    EXPECT_TRUE(f.TakeRealTimeEvents().empty()) << "free mode does not look";
    pointer.NextMode();
    EXPECT_EQ(pointer.GetMode(), MousePointer::kHudCursor);
}

TEST(MousePointer, OnlyTheHudCursorDrawsAGreenCrossOfFivePixels) {
    InputFixture f;
    MousePointer pointer(f.window, false);
    pointer.OnMove(0.25f, 0.5f);
    LinesRenderer renderer;  // 640 x 480
    pointer.Draw(renderer);
    ASSERT_EQ(renderer.lines.size(), 4u);
    // Five pixels are 0.0078 of the width but 0.0104 of the height, so the two arms need different
    // fractions to look equally long.
    const float dx = 5.0f / 640.0f;
    const float dy = 5.0f / 480.0f;
    // Two separate lines of two points each: the horizontal arm, then the vertical one.
    const Vertex2 expected[4] = {
        {0.25f + dx, 0.5f}, {0.25f - dx, 0.5f}, {0.25f, 0.5f + dy}, {0.25f, 0.5f - dy}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(renderer.lines[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(renderer.lines[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(renderer.lineColour, Vertex4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(renderer.lineOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(renderer.lineOffset.y, 0.0f);
    for (int mode : {MousePointer::kFree, MousePointer::kMouseLook}) {
        pointer.SetMode(mode);
        pointer.Draw(renderer);
    }
    // Still the one call from the HUD cursor: the other modes draw nothing at all.
    EXPECT_EQ(renderer.draws, 1);
}

}  // namespace
