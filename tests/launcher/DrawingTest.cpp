/*
 * Checks the launcher's drawing routines by painting into a recorder that keeps each pen, font and
 * shape command as text. The comparisons are exact, so the order of commands matters as much as
 * the coordinates.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "launcher/core/Drawing.h"
#include "tests/launcher/RecordingPainter.h"

namespace {

using ::testing::ElementsAre;

TEST(DrawingTest, ButtonIsALineAHexagonAndACentredCaption) {
    RecordingPainter painter;
    // The point 515,440 is the middle of the left edge. The far end is 515 + 80 = 595, and the
    // hexagon reaches 20 up and down, to 420 and 460. The caption starts at 440 - 16 / 2 = 432.
    Drawing::DrawButton({515, 440, 80, 20, 16, "RUN"}, true, painter);
    EXPECT_THAT(painter.commands,
                ElementsAre("pen black", "line 515,440 595,440", "pen yellow",
                            "outline 515,440 535,420 575,420 595,440 575,460 535,460",
                            "font 16 red", "text 543,432 RUN"));
}

TEST(DrawingTest, MissionListFramesTheSelectedRowInYellow) {
    RecordingPainter painter;
    Drawing::DrawMissionList(160, 282, 260, 20, 12, 12, painter);
    // Row 12 starts at nearest(260 x 11 / 12 + 160) = 398; the left edge is 319 - 141.
    const auto& c = painter.commands;
    // Twelve rows of four commands each, so row 12 begins at index 44.
    ASSERT_EQ(c.size(), 48u);
    EXPECT_THAT(std::vector<std::string>(c.begin(), c.begin() + 4),
                ElementsAre("pen lime", "rect 178,160 460,180", "font 10 orange",
                            "text 188,162 Training Level 1"));
    EXPECT_THAT(std::vector<std::string>(c.begin() + 44, c.end()),
                ElementsAre("pen yellow", "rect 178,398 460,418", "font 10 red",
                            "text 188,400 FPP-main1.zel"));
}

TEST(DrawingTest, ArrowsAndPanelsHaveTheirCorners) {
    RecordingPainter painter;
    // With true the tip is at larger y than the base, 435 + 12 = 447. With false the given y is
    // the tip and the base is at 445.
    Drawing::DrawScrollArrow(75, 435, 20, true, painter);
    Drawing::DrawScrollArrow(135, 433, 20, false, painter);
    Drawing::DrawArrowPanel(75, 55, 220, 20, true, false, painter);
    EXPECT_THAT(painter.commands, ElementsAre("pen red", "fill red 65,435 85,435 75,447", "pen red",
                                              "fill red 125,445 145,445 135,433", "pen lime",
                                              "outline 75,55 95,75 95,255 75,275 55,255 55,75",
                                              "pen red", "fill red 65,165 81,145 81,185"));
}

}  // namespace
