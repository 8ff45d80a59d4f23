#include "render/WorldPrefs.h"

#include "frame/Game.h"
#include "render/Renderer.h"

Preferences& DetachedPreferences() {
    static Preferences prefs;
    return prefs;
}

const Preferences& PrefsOf(const Game* game) {
    return game != nullptr ? game->Prefs() : DetachedPreferences();
}

const Preferences& PrefsOf(const Renderer& renderer) {
    return PrefsOf(renderer.GetGame());
}
