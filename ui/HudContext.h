#pragma once
// What the elements of HUD screens reach while they are read, drawn and clicked: the game and
// the display whose values the bound functions read, the bindings, the text rasteriser, the
// real-time queue of button flashes, and where a resource that cannot be loaded is reported.
// Any of the pointers may be null (screens read by tools and tests).
#include <functional>
#include <string>

class DisplayManager;
class EventQueue;
class Game;
class HudBindings;

namespace platform {
class TextRasteriser;
}

struct HudContext {
    Game* game = nullptr;
    DisplayManager* display = nullptr;
    const HudBindings* bindings = nullptr;
    platform::TextRasteriser* rasteriser = nullptr;
    EventQueue* realTimeQueue = nullptr;
    // Shows an error on the HUD; elements report each failed resource once.
    std::function<void(const std::string&)> report;

    void Report(const std::string& text) const {
        if (report)
            report(text);
    }
};
