#pragma once
// A text drawn into a 1-bit bitmap that the renderer paints over the picture: one bit per
// pixel, 1 for text, rows padded to 32 bits, the bottom row first, the most significant bit
// leftmost. The bitmap is as wide as asked, rounded up to a multiple of 32 pixels; a size of 0
// or less gives an empty bitmap that draws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextRasteriser.h"

class Renderer;
class Vertex4;

class TextBitmap {
public:
    // Sides beyond kMaxSide pixels are cut to it (no window is larger).
    static constexpr int kMaxSide = 8192;

    TextBitmap(platform::TextRasteriser& rasteriser, int width, int height);

    // The face at a cell height in pixels; throws ZelError "Can't create font." when no font
    // can be made.
    void SetFont(const std::string& face, int height);
    // Renders the text after skipping firstLine lines (a text with fewer lines shows nothing),
    // lines aligned right when right is set, else centred when centre is set, else left; lines
    // break only at '\n'.
    void Render(const std::string& text, bool right, bool centre, int firstLine);
    // Paints the 1 bits in colour with the bitmap's lower-left corner at (x, y) pixels.
    void Draw(Renderer& renderer, float x, float y, const Vertex4& colour) const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBitmapWidth() const { return bitmapWidth_; }
    const std::vector<uint8_t>& GetRows() const { return rows_; }
    // Bytes per row.
    int GetStride() const { return bitmapWidth_ / 8; }

private:
    platform::TextRasteriser& rasteriser_;
    int width_;
    int height_;
    int bitmapWidth_;
    std::unique_ptr<platform::TextFont> font_;
    std::vector<uint8_t> rows_;
};
