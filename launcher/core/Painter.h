#pragma once
// The drawing surface of the launcher's windows: a picture drawn with a pen, a font and filled
// polygons. The launcher's screens are sequences of these commands, so that they can be drawn on a
// Qt image or recorded by a test.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

namespace Colours {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Lime{0, 255, 0};
inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Gray{128, 128, 128};
inline constexpr Rgb Orange{255, 127, 0};
inline constexpr Rgb DarkGreen{0, 65, 0};
}  // namespace Colours

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct TextExtent {
    int width = 0, height = 0;
};

class Painter {
public:
    virtual ~Painter() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The colour of lines and outlines.
    virtual void SetPen(Rgb colour) = 0;
    // Arial of the given point size (pixel height = size x 96 / 72) for the next texts.
    virtual void SetFont(int pointSize, bool bold, Rgb colour) = 0;
    virtual void Line(Point from, Point to) = 0;
    // The outline of the closed polygon through the points.
    virtual void Outline(std::span<const Point> points) = 0;
    virtual void FillPolygon(std::span<const Point> points, Rgb colour) = 0;
    // Outline covering the pixels left..right-1 and top..bottom-1.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual TextExtent MeasureText(std::string_view text) = 0;
    // Text with its top left corner at (x, y), clear background.
    virtual void Text(int x, int y, std::string_view text) = 0;
    // Copies the bitmap file at its own size to (x, y), black pixels left out; false when the
    // file cannot be read as a picture.
    virtual bool DrawBitmap(const std::string& path, int x, int y) = 0;
    // Replaces the whole picture by the bitmap file; false (picture unchanged) when unreadable.
    virtual bool LoadPicture(const std::string& path) = 0;
};
