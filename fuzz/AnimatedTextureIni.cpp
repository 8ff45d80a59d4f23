// Fuzzes the ini of an animated texture ("tga\NAME.ini", [Frames] NumFrames, FrameRate,
// TimeBetween): whatever it holds, the texture loads the frames it names (three exist) or
// throws ZelError, and a loaded one binds one of its frames at any frame time, never a crash.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ZelError.h"
#include "fuzz/FuzzInput.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TgaFile.h"
#include "tests/support/RecordingRenderer.h"

namespace {

using fuzzinput::Check;

// Frames 1 to 3 of "anim_fuzz": 4x4 pictures of three greys.
void WriteFrames() {
    std::filesystem::create_directories("TGA");
    const char* names[] = {"TGA/ANIM_FUZZ.TGA", "TGA/ANIM_FUZZ2.TGA", "TGA/ANIM_FUZZ3.TGA"};
    for (int k = 0; k < 3; ++k) {
        Image frame(4, 4, 24, 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int grey = 60 * (k + 1);
                frame.Pixels().SetPixel(x, y, grey | (grey << 8) | (grey << 16));
            }
        }
        std::ofstream out(names[k], std::ios::binary);
        WriteTga(out, frame, names[k]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzzinput::EnterWorkDir("animtex");
        WriteFrames();
        return true;
    }();
    (void)ready;
    fuzzinput::WriteFile("TGA/anim_fuzz.ini",
                         std::string_view(reinterpret_cast<const char*>(data), size));
    RecordingRenderer renderer;
    renderer.SetFrameTime(1000);
    try {
        AnimatedTexture texture(renderer, "anim_fuzz.tga");
        const int frames = static_cast<int>(texture.FrameIds().size());
        Check(frames >= 1 && frames <= 3);
        Check(texture.GetWidth() == 4 && texture.GetHeight() == 4);
        for (int32_t time : {1000, 1001, 1500, 2000, 100000, INT_MAX - 1, INT_MAX, INT_MIN, 0}) {
            renderer.SetFrameTime(time);
            texture.Bind(renderer);
            Check(texture.CurrentFrame() >= 0 && texture.CurrentFrame() <= frames);
            Check(renderer.boundTexture >= 0);
        }
    } catch (const ZelError&) {
        // A frame past the third cannot be read.
    }
    return 0;
}
