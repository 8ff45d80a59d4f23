/*
 * Draws a textured rectangle on top of the button behaviour it inherits. Each Draw first settles
 * the image name, then loads the texture if that name has none yet, draws it, and leaves the flash
 * outline to HudButton. The name, the texture and the failure flag belong together: a change of
 * name resets the other two.
 */
#include "ui/HudImage.h"

#include <exception>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "ui/HudContext.h"
#include "ui/HudScreenParser.h"

HudImage::HudImage(HudScreenParser& parser, const std::string& section)
    : HudButton(parser, section) {
    u1_ = parser.ReadFloat(section, "U1", 0.0f);
    v1_ = parser.ReadFloat(section, "V1", 0.0f);
    u2_ = parser.ReadFloat(section, "U2", 1.0f);
    v2_ = parser.ReadFloat(section, "V2", 1.0f);
    imageName_ = parser.ReadString(section, "Image");
    imageFunc_ = parser.ReadTextFunc(section, "ImageFunc");
    mipmap_ = parser.ReadBool(section, "MipMap", true);
    colour_ = parser.ReadColor(section);
    colourFunc_ = parser.ReadColorFunc(section, "ColorFunc");
}

HudImage::~HudImage() = default;

void HudImage::Draw(Renderer& renderer, const Vertex2& offset) {
    if (imageFunc_ != nullptr) {
        std::string name = imageFunc_(context_, number_);
        if (name != imageName_) {
            imageName_ = std::move(name);
            // Release takes the renderer, which the destructor run by reset cannot be given, so it
            // has to come first.
            if (texture_)
                texture_->Release(renderer);
            texture_.reset();
            // The failure belonged to the old name; left set, it would keep the new image from
            // being loaded.
            textureFailed_ = false;
        }
    }
    const Vertex4 colour =
        colourFunc_ != nullptr ? colourFunc_(context_, colour_, number_) : colour_;
    if (!texture_ && !textureFailed_) {
        try {
            texture_ = std::make_unique<FileTexture>(renderer, imageName_, mipmap_);
        } catch (const std::exception& error) {
            // An image without a name is simply not drawn.
            textureFailed_ = true;
            if (!imageName_.empty())
                context_.Report(error.what());
        }
    }
    if (texture_) {
        const Vertex2 quad[4] = {{corner1_.x, corner1_.y},
                                 {corner1_.x, corner2_.y},
                                 {corner2_.x, corner2_.y},
                                 {corner2_.x, corner1_.y}};
        // The order must match the corners of the quad: U1, V1 belong to corner 1 and U2, V2 to
        // corner 2. With U2 = 0.5 and the other defaults, half of the picture's width covers the
        // whole rectangle.
        const Vertex2 uv[4] = {{u1_, v1_}, {u1_, v2_}, {u2_, v2_}, {u2_, v1_}};
        texture_->Bind(renderer);
        renderer.DrawTexturedPolygon2D(4, quad, uv, colour, offset);
        renderer.BindTexture(0);
    }
    // Comes last so that the outline lies over the image.
    HudButton::Draw(renderer, offset);
}
