#pragma once
// The preferences the world model reads while it loads and draws: those of the renderer's
// host, or, for a renderer without a host (tools and tests), one process-wide set.
#include "render/Preferences.h"

class Renderer;

const Preferences& PrefsOf(const Renderer& renderer);

// The set used by renderers without a host; its values start as those of a missing file.
Preferences& DetachedPreferences();
