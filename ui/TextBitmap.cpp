/*
 * Holds a 1-bit picture of a text: the constructor fixes its size, SetFont must succeed before
 * Render leaves any text in it, and Draw hands the rows to the renderer.
 */
#include "ui/TextBitmap.h"

#include <algorithm>

#include "core/ZelError.h"
#include "render/Renderer.h"

// Width 100 becomes (100 + 31) / 32 * 32 = 128 bits, or 16 bytes a row. The initialiser of
// bitmapWidth_ reads width_, so width_ must stay declared before it.
TextBitmap::TextBitmap(platform::TextRasteriser& rasteriser, int width, int height)
    : rasteriser_(rasteriser),
      width_(std::clamp(width, 0, kMaxSide)),
      height_(std::clamp(height, 0, kMaxSide)),
      bitmapWidth_((width_ + 31) / 32 * 32) {
    if (width_ == 0 || height_ == 0) {
        width_ = height_ = bitmapWidth_ = 0;
    }
    rows_.assign(static_cast<std::size_t>(bitmapWidth_ / 8) * static_cast<std::size_t>(height_), 0);
}

void TextBitmap::SetFont(const std::string& face, int height) {
    std::unique_ptr<platform::TextFont> font = rasteriser_.OpenFont(face, height);
    if (!font)
        throw ZelError("Can't create font.");
    // Replaced only on success, so a failed call keeps the earlier font.
    font_ = std::move(font);
}

void TextBitmap::Render(const std::string& text, bool right, bool centre, int firstLine) {
    std::size_t start = 0;
    for (int skipped = 0; skipped < firstLine; ++skipped) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            start = text.size();
            break;
        }
        start = newline + 1;
    }
    // Cleared before the early return, so scrolling past the end leaves a blank bitmap, not the
    // old text.
    std::fill(rows_.begin(), rows_.end(), uint8_t{0});
    if (font_ == nullptr || rows_.empty() || start >= text.size())
        return;
    const platform::TextAlign align = right    ? platform::TextAlign::kRight
                                      : centre ? platform::TextAlign::kCentre
                                               : platform::TextAlign::kLeft;
    // Alignment uses the width asked for, while the stride covers the padded row.
    font_->Render(std::string_view(text).substr(start), align, width_, height_, GetStride(),
                  rows_.data());
}

void TextBitmap::Draw(Renderer& renderer, float x, float y, const Vertex4& colour) const {
    if (rows_.empty())
        return;
    renderer.DrawBitmap(x, y, bitmapWidth_, height_, colour, rows_.data());
}
