#pragma once
// A box of text: from the file (`Text`, or the whole of `TextFile`) or from a text function,
// drawn as a text bitmap with its lower-left corner at the element's position. The bitmap is
// made at the window's pixel size on the first draw and after every resize, and rendered again
// only when the text or the scroll position changes.
#include <memory>
#include <string>

#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "ui/HudBindings.h"
#include "ui/HudElement.h"

class HudScreenParser;
class TextBitmap;
struct HudContext;

class HudText : public HudElement {
public:
    HudText(HudScreenParser& parser, const std::string& section);
    ~HudText() override;

    void Draw(Renderer& renderer, const Vertex2& offset) override;
    void OnResize() override;
    // Only for n equal to the element's id, or 0.
    void ScrollUp(int n) override;
    void ScrollDown(int n) override;

    const std::string& GetText() const { return text_; }
    int GetFirstLine() const { return firstLine_; }
    const TextBitmap* GetBitmap() const { return bitmap_.get(); }

private:
    void MakeBitmap(Renderer& renderer);

    const HudContext& context_;
    Vertex2 position_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float fontSize_ = 0.0f;
    std::unique_ptr<TextBitmap> bitmap_;
    Vertex4 colour_;
    HudBindings::ColorFunc colourFunc_ = nullptr;
    HudBindings::TextFunc textFunc_ = nullptr;
    std::string text_;
    std::string fontName_;
    std::string textFileName_;
    bool rightJustify_ = false;
    bool centreJustify_ = false;
    int firstLine_ = 0;
    int id_ = 0;
    bool rerender_ = false;
    bool fontFailed_ = false;  // reported once; the text is then not drawn
    int number_ = 0;
};
