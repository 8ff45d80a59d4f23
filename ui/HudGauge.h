#pragma once
// A bar that fills from corner 1 towards corner 2 by the percentage of its value function
// (full without one; not clamped, so 150 overshoots), in a plain colour or cut from a texture.
#include <memory>
#include <string>

#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "ui/HudBindings.h"
#include "ui/HudElement.h"

class FileTexture;
class HudScreenParser;
struct HudContext;

class HudGauge : public HudElement {
public:
    HudGauge(HudScreenParser& parser, const std::string& section);
    ~HudGauge() override;

    void Draw(Renderer& renderer, const Vertex2& offset) override;

private:
    const HudContext& context_;
    Vertex2 corner1_;
    Vertex2 corner2_;
    Vertex4 colour_;
    HudBindings::ColorFunc colourFunc_ = nullptr;
    HudBindings::ValueFunc valueFunc_ = nullptr;
    bool vertical_ = true;
    std::string textureName_;
    std::unique_ptr<FileTexture> texture_;
    bool textureFailed_ = false;  // reported once; the bar is then drawn plain
    bool mipmap_ = true;
    int number_ = 0;
};
