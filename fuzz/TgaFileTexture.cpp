// Fuzzes TGA files as textures load them from disk ("tga\NAME.TGA"): whatever the file holds,
// loading gives an image or, quietly, none, or throws ZelError naming the file; a texture made
// of it is uploaded with the image's size or marked failed, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ZelError.h"
#include "fuzz/FuzzInput.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TgaFile.h"
#include "tests/support/RecordingRenderer.h"

using fuzzinput::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzzinput::EnterWorkDir("tga");
        std::filesystem::create_directories("TGA");
        return true;
    }();
    (void)ready;
    fuzzinput::WriteFile("TGA/FUZZ.TGA",
                         std::string_view(reinterpret_cast<const char*>(data), size));

    std::unique_ptr<Image> quiet = LoadTga("fuzz.tga", true);
    try {
        std::unique_ptr<Image> loud = LoadTga("Fuzz", false);
        Check(loud != nullptr && quiet != nullptr);
        Check(loud->Width() == quiet->Width() && loud->Height() == quiet->Height());
    } catch (const ZelError& error) {
        Check(quiet == nullptr);
        Check(std::string(error.what()).find("TGA\\FUZZ.TGA") != std::string::npos);
        return 0;
    }
    RecordingRenderer renderer;
    FileTexture texture(renderer, "fuzz.tga", true);
    Check(texture.GetId() != -1);
    Check(texture.GetWidth() == quiet->Width() && texture.GetHeight() == quiet->Height());
    texture.Bind(renderer);
    return 0;
}
