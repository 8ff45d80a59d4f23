#pragma once
// Elements made of points in one colour: separate segments (HudLines: points 1-2, 3-4, ...),
// one connected line (HudPolyLine), one filled polygon (HudPolygon) or single points
// (HudPoints).
#include <string>
#include <vector>

#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "ui/HudBindings.h"
#include "ui/HudElement.h"

class HudScreenParser;
struct HudContext;

class HudLines : public HudElement {
public:
    HudLines(HudScreenParser& parser, const std::string& section);

    void Draw(Renderer& renderer, const Vertex2& offset) override;

    const std::vector<Vertex2>& GetPoints() const { return points_; }

protected:
    // The points in this element's colour for this frame.
    virtual void DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset);

    std::vector<Vertex2> points_;

private:
    const HudContext& context_;
    Vertex4 colour_;
    HudBindings::ColorFunc colourFunc_ = nullptr;
    int number_ = 0;
};

class HudPolyLine : public HudLines {
public:
    using HudLines::HudLines;

protected:
    void DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) override;
};

class HudPolygon : public HudLines {
public:
    using HudLines::HudLines;

protected:
    void DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) override;
};

class HudPoints : public HudLines {
public:
    using HudLines::HudLines;

protected:
    void DrawPoints(Renderer& renderer, const Vertex4& colour, const Vertex2& offset) override;
};
