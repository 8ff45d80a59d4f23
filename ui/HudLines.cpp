/*
 * Reads a numbered list of points and draws them in one colour. Draw works out the colour for the
 * frame and then calls the virtual DrawPoints, which is the one step the derived kinds replace;
 * reading, storage and colour are shared.
 */
#include "ui/HudLines.h"

#include "render/Renderer.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"

HudLines::HudLines(HudScreenParser& parser, const std::string& section)
    : context_(parser.GetContext()) {
    // ReadCount throws on a negative number, so the cast below cannot turn one into a huge size.
    // Points are numbered from 1, and a coordinate missing from the file is read as 0.
    const int count = parser.ReadCount(section, "Num");
    points_.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n)
        points_.push_back(parser.ReadPoint(section, n));
    colour_ = parser.ReadColor(section);
    colourFunc_ = parser.ReadColorFunc(section, "ColorFunc");
    number_ = parser.ReadInt(section, "Number", 0);
}

void HudLines::Draw(Renderer& renderer, const Vertex2& offset) {
    const Vertex4 colour =
        colourFunc_ != nullptr ? colourFunc_(context_, colour_, number_) : colour_;
    DrawPoints(renderer, colour, offset);
}

void HudLines::DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) {
    renderer.DrawLines2D(static_cast<int>(points_.size()), points_.data(), colour, offset);
}

void HudPolyLine::DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) {
    renderer.DrawLineStrip2D(static_cast<int>(points_.size()), points_.data(), colour, offset);
}

void HudPolygon::DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) {
    renderer.DrawPolygon2D(static_cast<int>(points_.size()), points_.data(), colour, offset);
}

void HudPoints::DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) {
    renderer.DrawPoints2D(static_cast<int>(points_.size()), points_.data(), colour, offset);
}
