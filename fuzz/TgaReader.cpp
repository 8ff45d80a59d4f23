// Fuzzes the TGA reader: whatever the input holds, decoding yields an image, no image, or
// throws ZelError, and an image decoded writes and reads back with the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "core/ZelError.h"
#include "render/Image.h"
#include "render/TgaFile.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    try {
        std::unique_ptr<Image> image = ReadTga(in);
        std::unique_ptr<Image> wide = image->ConvertTo32();
        Check(wide->Width() == image->Width() && wide->Height() == image->Height());
        std::ostringstream out(std::ios::binary);
        WriteTga(out, *image);
        std::istringstream back(out.str(), std::ios::binary);
        std::unique_ptr<Image> again = ReadTga(back);
        Check(again->Pixels().ByteSize() == image->Pixels().ByteSize());
        for (int y = 0; y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                Check(again->Pixels().GetPixel(x, y) == image->Pixels().GetPixel(x, y));
            }
        }
    } catch (const ZelError&) {
    }
    return 0;
}
