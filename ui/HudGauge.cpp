/*
 * Draws a bar whose length follows a bound value. The constructor reads the geometry and resolves
 * the function names once; each Draw then asks those functions for the colour and the percentage
 * and shapes one quad from them. The texture is loaded on the first Draw, because loading needs
 * the renderer, which the constructor does not have.
 */
#include "ui/HudGauge.h"

#include <exception>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"

HudGauge::HudGauge(HudScreenParser& parser, const std::string& section)
    : context_(parser.GetContext()) {
    corner1_ = parser.ReadPoint(section, 1);
    corner2_ = parser.ReadPoint(section, 2);
    colour_ = parser.ReadColor(section);
    colourFunc_ = parser.ReadColorFunc(section, "ColorFunc");
    valueFunc_ = parser.ReadValueFunc(section, "ValueFunc");
    vertical_ = parser.ReadBool(section, "Vertical", true);
    textureName_ = parser.ReadString(section, "Texture");
    mipmap_ = parser.ReadBool(section, "MipMap", true);
    number_ = parser.ReadInt(section, "Number", 0);
}

// Defined here because the header only declares FileTexture, and the unique_ptr needs the complete
// type to delete it.
HudGauge::~HudGauge() = default;

void HudGauge::Draw(Renderer& renderer, const Vertex2& offset) {
    const Vertex4 colour =
        colourFunc_ != nullptr ? colourFunc_(context_, colour_, number_) : colour_;
    const float fill = valueFunc_ != nullptr ? valueFunc_(context_, number_) * 0.01f : 1.0f;
    const float x1 = corner1_.x;
    const float y1 = corner1_.y;
    const float x2 = corner2_.x;
    const float y2 = corner2_.y;
    Vertex2 quad[4];
    Vertex2 uv[4];
    if (vertical_) {
        // Only this edge moves: corners at 0.1 and 0.5 with a value of 25 put it at 0.1 + 0.25 *
        // 0.4 = 0.2.
        const float y = y1 + fill * (y2 - y1);
        quad[0] = {x1, y1};
        quad[1] = {x2, y1};
        quad[2] = {x2, y};
        quad[3] = {x1, y};
        // The texture is cut at the same fraction as the bar, so a growing value uncovers the
        // picture instead of stretching it.
        uv[0] = {0, 0};
        uv[1] = {1, 0};
        uv[2] = {1, fill};
        uv[3] = {0, fill};
    } else {
        const float x = x1 + fill * (x2 - x1);
        quad[0] = {x1, y1};
        quad[1] = {x, y1};
        quad[2] = {x, y2};
        quad[3] = {x1, y2};
        uv[0] = {0, 0};
        uv[1] = {fill, 0};
        uv[2] = {fill, 1};
        uv[3] = {0, 1};
    }
    if (!textureName_.empty() && !texture_ && !textureFailed_) {
        try {
            texture_ = std::make_unique<FileTexture>(renderer, textureName_, mipmap_);
        } catch (const std::exception& error) {
            // Without this flag a bad file would be loaded and reported again on every frame.
            textureFailed_ = true;
            context_.Report(error.what());
        }
    }
    if (!texture_) {
        renderer.DrawPolygon2D(4, quad, colour, offset);
        return;
    }
    texture_->Bind(renderer);
    renderer.DrawTexturedPolygon2D(4, quad, uv, colour, offset);
    renderer.BindTexture(0);
}
