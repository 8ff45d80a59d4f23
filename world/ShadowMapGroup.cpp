/*
 * Sets up the bitmap that receives the shadows of a mesh's faces sharing one texture. MakeMap
 * reads textureBox, so the box must already hold all of the group's texture coordinates; Upload
 * comes once the faces are drawn into the map.
 */
#include "world/ShadowMapGroup.h"

#include "render/Image.h"
#include "render/Texture.h"
#include "world/TextureList.h"

// Defaulted here and not in the header, where ImageTexture is incomplete and unique_ptr could not
// delete it.
ShadowMapGroup::ShadowMapGroup() = default;
ShadowMapGroup::ShadowMapGroup(ShadowMapGroup&&) noexcept = default;
ShadowMapGroup::~ShadowMapGroup() = default;

void ShadowMapGroup::MakeMap(int index, const TextureList& textures, const LightList& roomLights,
                             const Drawable* casters) {
    map.reset();
    textureIndex = index;
    const Texture* texture = textures.Get(index);
    const int textureWidth = texture != nullptr ? texture->GetWidth() : 0;
    const int textureHeight = texture != nullptr ? texture->GetHeight() : 0;
    // A texture 256 wide gives 32; one 64 wide gives 8, raised to 16, and so does a missing
    // texture with its 0.
    width = textureWidth / 8 > 16 ? textureWidth / 8 : 16;
    height = textureHeight / 8 > 16 ? textureHeight / 8 : 16;
    if (textureBox.IsEmpty()) {
        return;
    }
    offset[0] = -textureBox.min.x;
    offset[1] = -textureBox.min.y;
    // The box spans width - 1 steps, so its far edge falls on the last texel: 0 to 1 over 16
    // texels gives 1/15.
    texelSize[0] = (textureBox.max.x - textureBox.min.x) / static_cast<float>(width - 1);
    texelSize[1] = (textureBox.max.y - textureBox.min.y) / static_cast<float>(height - 1);
    map = std::make_unique<ImageTexture>(width, height);
    map->GetImage().Pixels().Clear();
    lights = &roomLights;
    shadowCasters = casters;
}

bool ShadowMapGroup::Upload(Renderer& renderer) {
    return map != nullptr && map->Upload(renderer);
}
