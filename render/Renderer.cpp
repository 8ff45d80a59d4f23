/*
 * Settles where a renderer's loading is recorded: with a host, the load counts and kept textures
 * go to the host, and without one they stay in objects that live as long as the renderer.
 */
#include "render/Renderer.h"

#include "render/RenderHost.h"
#include "render/Texture.h"
#include "render/WorldPrefs.h"
#include "stream/LoadCounts.h"

Renderer::Renderer(RenderHost* host)
    : host_(host),
      ownPrefs_(std::make_unique<Preferences>()),
      ownCounts_(std::make_unique<LoadCounts>()) {}

Renderer::~Renderer() = default;

bool Renderer::UsesSoftwareTransform() const {
    return PrefsOf(*this).Flag(kPrefSoftwareXForm);
}

LoadCounts& Renderer::Counts() {
    return host_ != nullptr ? host_->Counts() : *ownCounts_;
}

void Renderer::KeepTexture(Texture* texture) {
    if (host_ != nullptr) {
        host_->RegisterTexture(texture);
    } else {
        ownTextures_.emplace_back(texture);
    }
}
