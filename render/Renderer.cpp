#include "render/Renderer.h"

#include "render/WorldPrefs.h"

bool Renderer::UsesSoftwareTransform() const {
    return PrefsOf(*this).Flag(kPrefSoftwareXForm);
}
