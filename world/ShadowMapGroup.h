#pragma once
// Working record of one shadow-map build: the triangles of one mesh that share a texture.
#include <memory>

#include "core/BBox2.h"

class Drawable;
class ImageTexture;
class LightList;
class Renderer;
class TextureList;

struct ShadowMapGroup {
    BBox2 textureBox;  // of the texture coordinates of the group's triangles
    int textureIndex = 0;
    const LightList* lights = nullptr;
    const Drawable* shadowCasters = nullptr;
    std::unique_ptr<ImageTexture> map;
    float texelSize[2] = {0.0f, 0.0f};
    float offset[2] = {0.0f, 0.0f};
    int width = 0;
    int height = 0;

    ShadowMapGroup();
    ShadowMapGroup(ShadowMapGroup&&) noexcept;
    ~ShadowMapGroup();

    // A cleared 8-bit map an eighth of the texture's size (at least 16 x 16); no map for an
    // empty texture box.
    void MakeMap(int index, const TextureList& textures, const LightList& roomLights,
                 const Drawable* casters);
    bool Upload(Renderer& renderer);
};
