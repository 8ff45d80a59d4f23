// The HUD's cost per frame: one frame of a player's HUD (two gauges, the morale word, four
// message lines, the frame rate) whose texts are rendered only when they change, beside the
// same frame with a new message line every frame (every line's text then changes and is rendered
// again); and rendering one four-line text bitmap with the system fonts.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FreeTypeRasteriser.h"
#include "tests/support/RecordingRenderer.h"
#include "ui/DisplayManager.h"
#include "ui/HudElement.h"
#include "ui/HudScreenCache.h"
#include "ui/TextBitmap.h"

namespace {

namespace fs = std::filesystem;

std::string MessageLines() {
    std::string text;
    for (int k = 1; k <= 4; ++k) {
        text += "[Message" + std::to_string(k) +
                "]\nType=Text\nX1=8\nY1=" + std::to_string(476 - 18 * k) +
                "\nWidth=624\nHeight=18\nFontSize=16\nTextFunc=sMessage" + std::to_string(k) +
                "\nColorFunc=cMessage" + std::to_string(k) + "\n";
    }
    return text;
}

const std::string kPlayerHud =
    "[Info]\nScaleX=640\nScaleY=480\n"
    "[Hud]\nType=List\nNum=8\n1=Health\n2=Shield\n3=Morale\n4=Rate\n5=Message1\n6=Message2\n"
    "7=Message3\n8=Message4\n"
    "[Health]\nType=Gauge\nX1=14\nY1=14\nX2=28\nY2=114\nValueFunc=vHealth\n"
    "ColorFunc=cHealthStatus\n"
    "[Shield]\nType=Gauge\nX1=40\nY1=14\nX2=54\nY2=114\nValueFunc=vShield\n"
    "ColorFunc=cShieldStatus\n"
    "[Morale]\nType=Text\nX1=64\nY1=14\nWidth=120\nHeight=18\nFontSize=16\nTextFunc=sMoraleWord\n"
    "[Rate]\nType=Text\nX1=560\nY1=14\nWidth=70\nHeight=18\nFontSize=16\n"
    "TextFunc=sFrameRateTenths\n" +
    MessageLines();

// A scratch folder holding the screen, the working directory while it lives.
struct HudFolder {
    HudFolder() : previous(fs::current_path()) {
        path = fs::temp_directory_path() / ("zel_bench_hud-" + std::to_string(::getpid()));
        fs::create_directories(path);
        fs::current_path(path);
        std::ofstream("Hud.hud", std::ios::binary) << kPlayerHud;
    }
    ~HudFolder() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
    fs::path previous;
    fs::path path;
};

void PlayerHudFrame(benchmark::State& state, bool newLineEachFrame) {
    HudFolder folder;
    DisplayManager display(nullptr, "", "", platform::MakeSystemTextRasteriser());
    for (const char* line : {"Quarrytide", "TimeScale: 1", "Bang! No gun.", "No gun."})
        display.AddMessage(line, 0, 0, 0, -1, 1 << 30);
    HudElement* hud = display.GetScreenCache().GetScreen("Hud.hud");
    if (hud == nullptr) {
        state.SkipWithError("the HUD screen did not load");
        return;
    }
    RecordingRenderer renderer;
    hud->Draw(renderer, Vertex2(0, 0));  // the bitmaps are made on the first draw
    int n = 0;
    for (auto _ : state) {
        if (newLineEachFrame)
            display.AddMessage("Loc: " + std::to_string(++n), 0, 0, 0, -1, 1 << 30);
        hud->Draw(renderer, Vertex2(0, 0));
    }
}

void BM_PlayerHudFrameUnchangedText(benchmark::State& state) {
    PlayerHudFrame(state, false);
}
BENCHMARK(BM_PlayerHudFrameUnchangedText);

void BM_PlayerHudFrameNewMessageEachFrame(benchmark::State& state) {
    PlayerHudFrame(state, true);
}
BENCHMARK(BM_PlayerHudFrameNewMessageEachFrame);

void BM_TextBitmapFourLines(benchmark::State& state) {
    platform::FreeTypeRasteriser rasteriser;
    TextBitmap bitmap(rasteriser, 624, 72);
    bitmap.SetFont("Arial", 16);
    const std::string text =
        "Quarrytide\nTimeScale: 1.0\nBang! No gun.\nLoc: (12.5, 40.25, 3) ID: 2 Com-outside.zel";
    for (auto _ : state) {
        bitmap.Render(text, false, false, 0);
        benchmark::DoNotOptimize(bitmap.GetRows().data());
    }
}
BENCHMARK(BM_TextBitmapFourLines);

}  // namespace
