/*
 * Keeps an RGB image with its stored size and lightmap id, and hands it to the renderer as a
 * texture. Upload must run before Bind, since it sets the texture id that Bind uses.
 */
#include "world/Lightmap.h"

#include "render/Image.h"
#include "render/Renderer.h"
#include "stream/BlockReader.h"
#include "stream/LoadCounts.h"

Lightmap::Lightmap(int width, int height, int lightmapId, std::unique_ptr<Image> image)
    : image_(std::move(image)), lightmapId_(lightmapId) {
    width_ = width;
    height_ = height;
}

Lightmap::Lightmap(BlockReader& reader) {
    width_ = reader.ReadInt32();
    height_ = reader.ReadInt32();
    lightmapId_ = reader.ReadInt32();
    BlockObject* block = reader.ReadObject();
    auto* image = dynamic_cast<Image*>(block);
    // The cast gives null for a missing block as well as for one of another type. The block is
    // deleted first because Fail throws and nothing else owns it yet.
    if (image == nullptr) {
        delete block;
        reader.Fail("a lightmap holds no image");
    }
    // Owned from here on, so a failed depth check below frees the image.
    image_.reset(image);
    // The renderer uploads lightmaps as three bytes a pixel.
    if (image_->Bits() != 24) {
        reader.Fail("lightmap image of " + std::to_string(image_->Bits()) + " bits, not 24");
    }
}

Lightmap::~Lightmap() = default;

void Lightmap::Print(std::ostream&) const {}

void Lightmap::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockLightmap, 1);
    blockio::WriteInt32(out, width_);
    blockio::WriteInt32(out, height_);
    blockio::WriteInt32(out, lightmapId_);
    image_->Write(out);
}

bool Lightmap::Upload(Renderer& renderer) {
    id_ = renderer.CreateRGBTexture(*image_);
    renderer.Counts().textureMemory += image_->Width() * image_->Height() * 2;
    return true;
}

void Lightmap::Bind(Renderer& renderer) {
    renderer.BindTexture(id_);
}
