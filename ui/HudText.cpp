/*
 * Shows a block of text on a HUD screen, keeping its rendered bitmap between draws. The
 * constructor reads position and sizes as fractions of the window; drawing turns them into pixels
 * with the renderer's viewport. Text comes from the section, is replaced by a text file's contents
 * when that can be read, and then by what a text function returns at draw time. Scrolling only
 * marks the bitmap stale, and the next draw renders it again.
 */
#include "ui/HudText.h"

#include <algorithm>
#include <exception>

#include "core/BBox2.h"
#include "core/InputFile.h"
#include "core/ZelError.h"
#include "render/Renderer.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"
#include "ui/TextBitmap.h"

namespace {

// The most a text file may hold: far more than a box shows.
constexpr std::size_t kMaxTextFileBytes = 1 << 20;

// The whole of a text file, its line ends (CR LF, or a lone CR) made newline characters.
std::string ReadTextFile(const std::string& name) {
    InputFile in(name);
    // One byte above the limit is asked for, so a file of exactly 1048576 bytes passes and a
    // longer one betrays itself by filling the buffer.
    std::string raw(kMaxTextFileBytes + 1, '\0');
    // Straight from the buffer: a short read is the end of the file, not a stream failure.
    const std::streamsize got =
        in.rdbuf()->sgetn(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    if (raw.size() > kMaxTextFileBytes)
        throw ZelError("Text file too large: " + name);
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// Rounds to the nearest pixel: 1024 by 0.1 is 102.4, and with 0.5 added it is cut to 102.
int Pixels(float extent, float fraction) {
    return static_cast<int>(extent * fraction + 0.5f);
}

}  // namespace

HudText::HudText(HudScreenParser& parser, const std::string& section)
    : context_(parser.GetContext()) {
    position_ = parser.ReadPoint(section, 1);
    width_ = parser.ReadBounded(section, "Width", 80.0f, parser.GetScaleX());
    height_ = parser.ReadBounded(section, "Height", 10.0f, parser.GetScaleY());
    text_ = parser.ReadString(section, "Text");
    textFileName_ = parser.ReadString(section, "TextFile");
    if (!textFileName_.empty()) {
        try {
            // The assignment happens only once the whole file is read, so a failure leaves the
            // section's `Text` in place.
            text_ = ReadTextFile(textFileName_);
        } catch (const std::exception& error) {
            context_.Report(error.what());
        }
    }
    textFunc_ = parser.ReadTextFunc(section, "TextFunc");
    fontName_ = parser.ReadString(section, "Font", "Arial");
    fontSize_ = parser.ReadBounded(section, "FontSize", 10.0f, parser.GetScaleY());
    rightJustify_ = parser.ReadBool(section, "RightJustify", false);
    centreJustify_ = parser.ReadBool(section, "CenterJustify", false);
    id_ = parser.ReadInt(section, "ID", 0);
    colour_ = parser.ReadColor(section);
    colourFunc_ = parser.ReadColorFunc(section, "ColorFunc");
    number_ = parser.ReadInt(section, "Number", 0);
}

HudText::~HudText() = default;

void HudText::MakeBitmap(Renderer& renderer) {
    // A missing rasteriser sets no flag, so the next draw tries again; a font failure sets
    // fontFailed_, which a resize does not clear.
    if (fontFailed_ || context_.rasteriser == nullptr)
        return;
    const BBox2 viewport = renderer.GetViewportRect();
    const float w = viewport.max.x - viewport.min.x;
    const float h = viewport.max.y - viewport.min.y;
    auto bitmap =
        std::make_unique<TextBitmap>(*context_.rasteriser, Pixels(w, width_), Pixels(h, height_));
    try {
        bitmap->SetFont(fontName_, Pixels(h, fontSize_));
    } catch (const std::exception& error) {
        fontFailed_ = true;
        context_.Report(error.what() + std::string(" (") + fontName_ + ")");
        return;
    }
    bitmap->Render(text_, rightJustify_, centreJustify_, firstLine_);
    bitmap_ = std::move(bitmap);
    rerender_ = false;
}

void HudText::Draw(Renderer& renderer, const Vertex2& offset) {
    if (!bitmap_)
        MakeBitmap(renderer);
    const Vertex4 colour =
        colourFunc_ != nullptr ? colourFunc_(context_, colour_, number_) : colour_;
    if (textFunc_ != nullptr) {
        // Asked on each draw, even without a bitmap, so that GetText stays current. Comparing
        // first saves rendering unchanged text; a render here also takes in a pending scroll,
        // hence the cleared flag.
        std::string text = textFunc_(context_, number_);
        if (text != text_) {
            text_ = std::move(text);
            if (bitmap_) {
                bitmap_->Render(text_, rightJustify_, centreJustify_, firstLine_);
                rerender_ = false;
            }
        }
    }
    if (rerender_ && bitmap_) {
        bitmap_->Render(text_, rightJustify_, centreJustify_, firstLine_);
        rerender_ = false;
    }
    if (!bitmap_)
        return;
    const BBox2 viewport = renderer.GetViewportRect();
    const float w = viewport.max.x - viewport.min.x;
    const float h = viewport.max.y - viewport.min.y;
    // Offset and position are added as fractions before scaling: 0.25 and 0.5 across 800 pixels
    // land 600 from the viewport's left edge.
    bitmap_->Draw(renderer, viewport.min.x + (offset.x + position_.x) * w,
                  viewport.min.y + (offset.y + position_.y) * h, colour);
}

void HudText::OnResize() {
    // Text and scroll position stay, and the next draw renders them into a bitmap of the new size.
    bitmap_.reset();
}

void HudText::ScrollUp(int n) {
    if (n != id_ && n != 0)
        return;
    if (firstLine_ > 0) {
        --firstLine_;
        rerender_ = true;
    }
}

void HudText::ScrollDown(int n) {
    if (n != id_ && n != 0)
        return;
    // The bound is a fixed number, not the text's line count; past the last line the bitmap is
    // blank.
    if (firstLine_ < 32767)
        ++firstLine_;
    rerender_ = true;
}
