// Fuzzes the HUD screen files: whatever a ".hud" text holds, the screen cache gives a screen
// or none without throwing, and a screen it gives takes draws, clicks, scrolls and resizes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RecordingRenderer.h"
#include "ui/HudBindings.h"
#include "ui/HudContext.h"
#include "ui/HudElement.h"
#include "ui/HudScreenCache.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process, the working directory from the first input on.
const fs::path& WorkDir() {
    static const fs::path dir = [] {
        fs::path path = fs::temp_directory_path() / ("zel_fuzz_hud-" + std::to_string(::getpid()));
        fs::create_directories(path);
        fs::current_path(path);
        return path;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    WorkDir();
    {
        std::ofstream out("F.hud", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    HudBindings bindings;
    HudContext context;
    context.bindings = &bindings;
    HudScreenCache cache(context);
    HudElement* screen = cache.GetScreen("F.hud");
    if (screen == nullptr)
        return 0;
    RecordingRenderer renderer;
    screen->Draw(renderer, Vertex2(0, 0));
    screen->Click(Vertex2(0.5f, 0.5f));
    screen->ScrollDown(0);
    screen->ScrollUp(0);
    cache.OnResize();
    screen->Draw(renderer, Vertex2(0.1f, 0.1f));
    return 0;
}
