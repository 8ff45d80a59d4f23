#pragma once
// Writes the level menu "LevelMenu.hud" (a button for every level and one that leaves the
// menu; the preference GameListHUD may name it) and the loading screen of every level:
// "<level>.hud" with its root section [<level>], the level's name and the HUD message lines over a
// dark back, which the game shows while the level loads and under the start screen until play
// begins. The other HUD screens are plain files of data/files/.
#include "tools/contentbuilder/ContentWriter.h"

#include <string>
#include <vector>

class HudWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // The screen text of one level.
    static std::string LevelScreen(const std::string& level);
    // The menu of the levels.
    static std::string LevelMenu(const std::vector<std::string>& levels);
};
