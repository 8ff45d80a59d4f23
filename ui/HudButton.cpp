/*
 * Reads a box and its bindings from a screen section, draws the border while the box is flashing
 * and passes clicks inside it to the bound function. Flash and its end event meet only in the
 * shared flag, which Draw tests, so drawing itself never looks at the clock.
 */
#include "ui/HudButton.h"

#include "core/Vertex4.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "stream/EventQueue.h"
#include "ui/ButtonFlashEndEvent.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"

HudButton::HudButton(HudScreenParser& parser, const std::string& section)
    : context_(parser.GetContext()) {
    corner1_ = parser.ReadPoint(section, 1);
    corner2_ = parser.ReadPoint(section, 2);
    box_ = BBox2(corner1_, corner2_);
    buttonFunc_ = parser.ReadButtonFunc(section, "ButtonFunc");
    id_ = parser.ReadInt(section, "ID", 0);
    string_ = parser.ReadString(section, "String");
    number_ = parser.ReadInt(section, "Number", 0);
}

void HudButton::Draw(Renderer& renderer, const Vertex2& offset) {
    if (!*flash_)
        return;
    // Five points, because a line strip does not close itself; repeating the first corner draws
    // the fourth side.
    const Vertex2 outline[5] = {{corner1_.x, corner1_.y},
                                {corner1_.x, corner2_.y},
                                {corner2_.x, corner2_.y},
                                {corner2_.x, corner1_.y},
                                {corner1_.x, corner1_.y}};
    renderer.DrawLineStrip2D(5, outline, Vertex4(0.0f, 1.0f, 0.0f, 1.0f), offset);
}

void HudButton::Click(const Vertex2& position) {
    // The box is not shifted by the offset that Draw gets, so callers must subtract it from the
    // position first, as HudList::Click does.
    if (buttonFunc_ != nullptr && box_.Contains(position))
        buttonFunc_(context_, position, *this, number_);
}

void HudButton::Flash(const HudContext& context) {
    *flash_ = true;
    if (context.realTimeQueue == nullptr)
        return;
    const auto due = static_cast<int32_t>(platform::NowMs() + kFlashMs);
    context.realTimeQueue->Post(due, MakeEvent<ButtonFlashEndEvent>(flash_));
}
