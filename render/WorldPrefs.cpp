/*
 * Picks the host's preferences when there is one, else the renderer's own.
 */
#include "render/WorldPrefs.h"

#include "render/RenderHost.h"
#include "render/Renderer.h"

const Preferences& PrefsOf(const Renderer& renderer) {
    const RenderHost* host = renderer.GetHost();
    return host != nullptr ? host->Prefs() : renderer.OwnPrefs();
}
