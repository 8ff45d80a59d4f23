#pragma once
// The preferences the world model reads while it loads and draws: those of the renderer's
// game, or, for a renderer without a game (tools and tests), one process-wide set.
#include "render/Preferences.h"

class Game;
class Renderer;

const Preferences& PrefsOf(const Renderer& renderer);
const Preferences& PrefsOf(const Game* game);

// The set used by renderers without a game; its values start as those of a missing file.
Preferences& DetachedPreferences();
