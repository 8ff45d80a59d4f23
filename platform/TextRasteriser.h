#pragma once
// Text drawn into 1-bit pixel rows with the system's fonts, for the HUD's text bitmaps. Tests
// replace the rasteriser with their own.
//
// Row format: one bit per pixel, the most significant bit leftmost, rows of `stride` bytes (a
// multiple of 4), the bottom row first; 1 is ink, 0 background.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class TextAlign { kLeft, kCentre, kRight };

// One face at one size.
class TextFont {
public:
    virtual ~TextFont() = default;
    // Draws the text into the box (0, 0, width, height) of the rows, from its top edge down,
    // one line per '\n' (lines are never wrapped; a '\r' is not drawn, nor is any other control
    // character); '&' is drawn as itself. Ink outside the box is clipped. The rows are not
    // cleared first.
    virtual void Render(std::string_view text, TextAlign align, int width, int height, int stride,
                        uint8_t* rows) const = 0;
};

class TextRasteriser {
public:
    virtual ~TextRasteriser() = default;
    // The face named (a family name such as "Arial", matched to an installed font) whose cell,
    // ascent plus descent, is cellHeight pixels; null when no such font can be made.
    virtual std::unique_ptr<TextFont> OpenFont(const std::string& face, int cellHeight) = 0;
};

// The rasteriser over the installed fonts (FreeType, with fontconfig choosing the file).
std::unique_ptr<TextRasteriser> MakeSystemTextRasteriser();

}  // namespace platform
