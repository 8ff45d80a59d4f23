/*
 * Turns the launcher's buttons, frames, mission rows and arrows into calls on a Painter. The
 * functions keep no state between calls, but the pen and font they set stay behind in the painter,
 * so a caller must set its own before drawing further. Centred text follows a fixed order: set the
 * font, measure the text, then place it half its extent back from the centre. Coordinates are
 * whole pixels with y growing downwards, and halves are cut by integer division.
 */
#include "launcher/core/Drawing.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"

namespace Drawing {

// Follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5 gives 4,
// where std::round would give 3 for the first.
int Nearest(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// X and Y are the hexagon's left tip at mid-height, not a top left corner, so the shape reaches
// HalfHeight above and below Y. With X 10, Y 50, Width 100 and HalfHeight 12 the tips are (10,50)
// and (110,50), and the upper edge runs from (22,38) to (98,38).
void DrawButton(const TKqZelButton& button, bool pressed, Painter& painter) {
    const int x = button.X, y = button.Y, w = button.Width, h = button.HalfHeight;
    // The line from tip to tip comes first so that the outline and the caption are painted over
    // it.
    painter.SetPen(Colours::Black);
    painter.Line({x, y}, {x + w, y});
    painter.SetPen(pressed ? Colours::Yellow : Colours::Lime);
    const std::array<Point, 6> hexagon = {
        Point{x, y},     Point{x + h, y - h},     Point{x + w - h, y - h},
        Point{x + w, y}, Point{x + w - h, y + h}, Point{x + h, y + h}};
    painter.Outline(hexagon);
    painter.SetFont(button.FontSize, false, pressed ? Colours::Red : Colours::Orange);
    const TextExtent extent = painter.MeasureText(button.Caption);
    painter.Text(x + w / 2 - extent.width / 2, y - extent.height / 2, button.Caption);
}

// The corners are cut at 45 degrees, 'cut' pixels along both sides. A 100 by 60 frame at (0,0)
// with cut 10 starts at (0,10), (10,0), (90,0), (100,10). A cut above half the shorter side would
// make the edges cross.
void DrawCutFrame(int x, int y, int width, int height, int cut, Painter& painter) {
    painter.SetPen(Colours::Lime);
    const std::array<Point, 8> frame = {Point{x, y + cut},
                                        Point{x + cut, y},
                                        Point{x + width - cut, y},
                                        Point{x + width, y + cut},
                                        Point{x + width, y + height - cut},
                                        Point{x + width - cut, y + height},
                                        Point{x + cut, y + height},
                                        Point{x, y + height - cut}};
    painter.Outline(frame);
}

void DrawCentredFrame(int y, int width, int height, int cut, Painter& painter) {
    DrawCutFrame(painter.Width() / 2 - width / 2, y, width, height, cut, painter);
}

void DrawBitmapFile(const std::string& path, int x, int y, Painter& painter) {
    const std::string resolved = DataFileName::ForInput(path);
    std::error_code error;
    // With an error_code the check answers false for a path it cannot examine, instead of
    // throwing.
    if (std::filesystem::is_regular_file(resolved, error)) {
        painter.DrawBitmap(resolved, x, y);
    }
}

void DrawCentredText(int size, std::string_view text, int x, int y, Painter& painter) {
    painter.SetFont(size, false, Colours::Orange);
    const TextExtent extent = painter.MeasureText(text);
    painter.Text(x - extent.width / 2, y - extent.height / 2, text);
}

// 'selected' counts from 1, so 0 highlights no row. With a count of 0 the loop does not run, and
// the division by count is never reached.
void DrawMissionList(int top, int width, int height, int rowHeight, int count, int selected,
                     Painter& painter) {
    const auto& missions = LauncherTables::MissionTable();
    const int left = painter.Width() / 2 - width / 2;
    const int right = painter.Width() / 2 + width / 2;
    for (int i = 0; i < count; ++i) {
        // Each top is worked out from the full height, so rounding errors do not add up: height
        // 100, count 3 and top 10 give 10, 43 and 77.
        const int t = Nearest(static_cast<double>(height) * i / count + top);
        const bool chosen = i + 1 == selected;
        painter.SetPen(chosen ? Colours::Yellow : Colours::Lime);
        painter.Rectangle(left, t, right, t + rowHeight);
        painter.SetFont(Nearest(rowHeight * 0.5), false, chosen ? Colours::Red : Colours::Orange);
        // Row i shows table entry i + 1, so entry 0 is never listed. A row past the table's end
        // keeps its frame but has no name.
        if (i + 1 < static_cast<int>(missions.size())) {
            painter.Text(left + rowHeight / 2, t + 2, missions[static_cast<size_t>(i + 1)].Name);
        }
    }
}

// x is the middle of the arrow and y its upper edge, whichever way it points. Size 20 gives a base
// 20 wide and a height of 12, from 11.56.
void DrawScrollArrow(int x, int y, int size, bool down, Painter& painter) {
    const int half = size / 2;
    const int h = Nearest(size / 1.73);
    painter.SetPen(Colours::Red);
    if (down) {
        const std::array<Point, 3> arrow = {Point{x - half, y}, Point{x + half, y},
                                            Point{x, y + h}};
        painter.FillPolygon(arrow, Colours::Red);
    } else {
        const std::array<Point, 3> arrow = {Point{x - half, y + h}, Point{x + half, y + h},
                                            Point{x, y}};
        painter.FillPolygon(arrow, Colours::Red);
    }
}

namespace {

// Frame and text share one colour here. 'lift' raises the text that many pixels above the exact
// centre.
void DrawBoxWithText(int x, int y, int width, int height, bool pressed, int size, bool bold,
                     std::string_view text, int lift, Painter& painter) {
    const Rgb colour = pressed ? Colours::Yellow : Colours::Lime;
    painter.SetPen(colour);
    painter.Rectangle(x, y, x + width, y + height);
    painter.SetFont(size, bold, colour);
    const TextExtent extent = painter.MeasureText(text);
    painter.Text(x + width / 2 - extent.width / 2, y + height / 2 - extent.height / 2 - lift, text);
}

}  // namespace

void DrawAboutBox(int x, int y, int width, int height, bool pressed, Painter& painter) {
    DrawBoxWithText(x, y, width, height, pressed, 20, true, "?", 0, painter);
}

void DrawSettingsBox(int x, int y, int width, int height, bool pressed, Painter& painter) {
    DrawBoxWithText(x, y, width, height, pressed, 18, false, "[v]", 2, painter);
}

// x is the panel's vertical axis, not its left edge: the outline reaches d to both sides and comes
// to a point at top and bottom.
void DrawArrowPanel(int x, int y, int height, int d, bool pointsLeft, bool pressed,
                    Painter& painter) {
    painter.SetPen(pressed ? Colours::Yellow : Colours::Lime);
    const std::array<Point, 6> panel = {
        Point{x, y},          Point{x + d, y + d},          Point{x + d, y + height - d},
        Point{x, y + height}, Point{x - d, y + height - d}, Point{x - d, y + d}};
    painter.Outline(panel);
    const int m = y + height / 2;
    // The arrow's tip lies d / 2 from the axis and its base d / 3 on the other side. With d 12,
    // pointing left, the tip is at x - 6 and the base at x + 4, from m - 12 to m + 12.
    const int e = d / 3;
    painter.SetPen(Colours::Red);
    if (pointsLeft) {
        const std::array<Point, 3> arrow = {Point{x - d / 2, m}, Point{x + e, m - d},
                                            Point{x + e, m + d}};
        painter.FillPolygon(arrow, Colours::Red);
    } else {
        const std::array<Point, 3> arrow = {Point{x + d / 2, m}, Point{x - e, m - d},
                                            Point{x - e, m + d}};
        painter.FillPolygon(arrow, Colours::Red);
    }
}

// Differs from DrawBoxWithText in giving the caption its own colours, orange or red, apart from
// the frame's.
void DrawCaptionBox(int x, int y, int width, int height, std::string_view caption, bool pressed,
                    Painter& painter) {
    painter.SetPen(pressed ? Colours::Yellow : Colours::Lime);
    painter.Rectangle(x, y, x + width, y + height);
    painter.SetFont(18, false, pressed ? Colours::Red : Colours::Orange);
    const TextExtent extent = painter.MeasureText(caption);
    painter.Text(x + width / 2 - extent.width / 2, y + height / 2 - extent.height / 2, caption);
}

}  // namespace Drawing
