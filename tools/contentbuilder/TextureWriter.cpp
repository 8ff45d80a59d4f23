/*
 * Paints each texture of the catalogue in turn, encodes it as TGA in memory and hands the bytes to
 * the run folder under the plan's file name, with the path of the texture list alongside.
 */
#include "tools/contentbuilder/TextureWriter.h"

#include <sstream>

#include "render/Image.h"
#include "render/TgaFile.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "tools/contentbuilder/TexturePainter.h"

void TextureWriter::Write(const std::filesystem::path& data, RunFolder& out) {
    for (const TextureSpec& textureSpec : catalogue_.All()) {
        const std::unique_ptr<Image> image = TexturePainter::Paint(textureSpec);
        std::ostringstream bytes(std::ios::binary);
        WriteTga(bytes, *image);
        out.WriteFile(textureSpec.FileName(), bytes.str(), (data / "textures.txt").string());
    }
}
