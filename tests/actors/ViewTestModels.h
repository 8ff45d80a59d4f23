#pragma once
// Model rooms for the weapon and door tests: a small quad animated over two key frames
// (times 0 and `lengthMs`), with or without a portal of its own.
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/RoomFixtures.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshSequence.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace viewfix {

inline std::unique_ptr<BoneAnim> SlidingQuad(int32_t lengthMs) {
    std::vector<std::unique_ptr<TriMesh>> frames;
    for (float x : {0.0f, 1.0f}) {
        frames.push_back(fixtures::MakeMesh({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 0, 1}, {x, 0, 1}},
                                            {{0, 1, 2}, {0, 2, 3}}));
    }
    const MeshSequence sequence(std::move(frames), {0, lengthMs}, lengthMs);
    return std::make_unique<BoneAnim>(sequence);
}

// Writes the model room; with `portalCentre` it gets portal 1, a quad facing +y there.
inline void WriteModel(const std::string& path, int32_t lengthMs, const Vertex3* portalCentre) {
    auto objects = std::make_unique<DrawableList>();
    objects->Append(SlidingQuad(lengthMs));
    auto portals = std::make_unique<DrawableList>();
    if (portalCentre != nullptr) {
        const Vertex3 corner = *portalCentre - Vertex3(1, 0, 1);
        portals->Append(std::make_unique<Portal>(
            roomfix::Quad(corner, {0, 0, 2}, {2, 0, 0}, -1, {1, 1, 1}), 1));
    }
    const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                        std::make_unique<TextureList>(std::vector<std::string>{}),
                        std::move(portals), std::make_unique<LightmapList>(),
                        std::make_unique<DrawableList>());
    roomfix::WriteBlockFile(path, model);
}

}  // namespace viewfix
