#include "frame/HudMaker.h"

#include <atomic>

#include "actors/Hud.h"

namespace {

// Set at start-up, before any game runs; read when a run makes its HUD.
std::atomic<HudMaker::Function> registered{nullptr};

}  // namespace

void HudMaker::Register(Function maker) {
    registered = maker;
}

std::unique_ptr<Hud> HudMaker::Make(Game& game, const std::string& loadingHud,
                                    const std::string& statsHud) {
    const Function maker = registered.load();
    return maker != nullptr ? maker(game, loadingHud, statsHud) : nullptr;
}
