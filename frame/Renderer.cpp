/*
 * Reads the software transform choice from the preferences at each call.
 */
#include "frame/Renderer.h"

#include "world/WorldPrefs.h"

bool Renderer::UsesSoftwareTransform() const {
    return PrefsOf(*this).Flag(kPrefSoftwareXForm);
}
