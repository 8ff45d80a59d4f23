#pragma once
// A textured rectangle that is also a button. Its image is a TGA file named in the file or,
// each frame, by a text function; a new name loads the texture again.
#include <memory>
#include <string>

#include "core/Vertex4.h"
#include "ui/HudButton.h"

class FileTexture;

class HudImage : public HudButton {
public:
    HudImage(HudScreenParser& parser, const std::string& section);
    ~HudImage() override;

    void Draw(Renderer& renderer, const Vertex2& offset) override;

    const std::string& GetImageName() const { return imageName_; }

private:
    float u1_ = 0.0f;
    float v1_ = 0.0f;
    float u2_ = 1.0f;
    float v2_ = 1.0f;
    Vertex4 colour_;
    HudBindings::ColorFunc colourFunc_ = nullptr;
    HudBindings::TextFunc imageFunc_ = nullptr;
    std::string imageName_;
    std::unique_ptr<FileTexture> texture_;
    bool textureFailed_ = false;  // for this name: reported once, the image is not drawn
    bool mipmap_ = true;
};
