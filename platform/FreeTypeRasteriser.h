#pragma once
// The system text rasteriser: fontconfig picks the font file for a face name (so a face that
// is not installed falls back to a similar one, "Arial" to Liberation Sans), FreeType draws the
// glyphs as 1-bit images.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/TextRasteriser.h"

namespace platform {

class FreeTypeRasteriser : public TextRasteriser {
public:
    FreeTypeRasteriser();
    ~FreeTypeRasteriser() override;
    FreeTypeRasteriser(const FreeTypeRasteriser&) = delete;
    FreeTypeRasteriser& operator=(const FreeTypeRasteriser&) = delete;

    std::unique_ptr<TextFont> OpenFont(const std::string& face, int cellHeight) override;

    // The font file that a face name resolves to; empty when there is none.
    std::string FindFontFile(const std::string& face, int* index);

private:
    struct Library;
    std::shared_ptr<Library> library_;
    std::map<std::string, std::pair<std::string, int>> resolved_;  // face -> file, face index
};

}  // namespace platform
