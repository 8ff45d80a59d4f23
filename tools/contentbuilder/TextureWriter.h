#pragma once
// Paints every texture of the catalogue and writes it as TGA/<NAME>.TGA through the game's TGA
// writer.
#include "tools/contentbuilder/ContentWriter.h"

class TextureCatalogue;

class TextureWriter : public ContentWriter {
public:
    explicit TextureWriter(const TextureCatalogue& catalogue) : catalogue_(catalogue) {}
    void Write(const std::filesystem::path& data, RunFolder& out) override;

private:
    const TextureCatalogue& catalogue_;
};
