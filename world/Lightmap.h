#pragma once
// A lightmap stored in a room file (block type 36): an RGB image that the lightmap pass
// multiplies over the faces whose lightmap id it carries.
#include <memory>

#include "render/Texture.h"
#include "stream/BlockObject.h"

class BlockReader;
class Image;

class Lightmap : public Texture, public BlockObject {
public:
    // Takes the image; width and height are those stored with it.
    Lightmap(int width, int height, int lightmapId, std::unique_ptr<Image> image);
    // Reads width, height, lightmap id and an Image block; a missing or other block is refused.
    explicit Lightmap(BlockReader& reader);
    ~Lightmap() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockLightmap; }
    int GetCategory() const override { return kCategoryLightmap; }

    bool Upload(Renderer& renderer);
    void Bind(Renderer& renderer) override;

    int GetLightmapId() const { return lightmapId_; }
    const Image& GetImage() const { return *image_; }

private:
    std::unique_ptr<Image> image_;
    int lightmapId_ = 0;
};
