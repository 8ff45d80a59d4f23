#pragma once
// Makes the HUD of a run once its renderer exists. The user interface registers its maker when
// the program starts; without one a run has no HUD.
#include <memory>
#include <string>

class Game;
class Hud;

class HudMaker {
public:
    using Function = std::unique_ptr<Hud> (*)(Game& game, const std::string& loadingHud,
                                              const std::string& statsHud);

    // Registers the maker; a later registration replaces an earlier one.
    static void Register(Function maker);
    // The registered maker's HUD, or null without one.
    static std::unique_ptr<Hud> Make(Game& game, const std::string& loadingHud,
                                     const std::string& statsHud);
};
