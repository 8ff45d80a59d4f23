#pragma once
// The preferences the world model reads while it loads and draws: those of the renderer's
// host, or, for a renderer without a host (tools and tests), the renderer's own.
#include "render/Preferences.h"

class Renderer;

const Preferences& PrefsOf(const Renderer& renderer);
