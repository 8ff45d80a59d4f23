/*
 * Builds an animated mesh in memory and saves it as a room file in the current working directory,
 * so callers must enter the intended folder first. Each frame's mesh and start time go into one
 * sequence, which becomes the only object of a room whose light, texture and other lists are
 * empty.
 */
#pragma once
// The model room "cube.zel" that the description targets read: a cube that rises one unit a frame,
// 100 ms apart.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/MeshFixtures.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshSequence.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fuzzinput {

inline void WriteCubeModel(int frameCount) {
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    for (int f = 0; f < frameCount; ++f) {
        const float z = static_cast<float>(f);
        // A square base at height z with an apex two units above its centre, so frame 3 spans z 3
        // to 5.
        frames.push_back(
            fixtures::MakeMesh({{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}, {1, 1, z + 2}},
                               {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}));
        times.push_back(100 * f);
    }
    // The last frame gets its 100 ms too: five frames start at 0 to 400 and the sequence ends at
    // 500.
    const MeshSequence sequence(std::move(frames), std::move(times), 100 * frameCount);
    auto objects = std::make_unique<DrawableList>();
    objects->Append(std::make_unique<BoneAnim>(sequence));
    const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                        std::make_unique<TextureList>(std::vector<std::string>{}),
                        std::make_unique<DrawableList>(), std::make_unique<LightmapList>(),
                        std::make_unique<DrawableList>());
    std::ofstream out("cube.zel", std::ios::binary);
    model.Write(out);
}

}  // namespace fuzzinput
