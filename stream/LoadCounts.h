#pragma once
// What the loading of a run has made, for the statistics shown when the game ends: texture
// memory, mesh vertices and triangles, and the bones of the last skinned mesh read. Loading
// threads add to them while others may read, so each count is atomic.
#include <atomic>
#include <cstdint>

struct LoadCounts {
    std::atomic<int32_t> textureMemory{0};  // bytes of every upload at 16 bits per pixel
    std::atomic<int32_t> meshVertices{0};
    std::atomic<int32_t> meshTriangles{0};
    std::atomic<int32_t> matrixBones{0};
    std::atomic<int32_t> boneVertices{0};
    std::atomic<int32_t> keyBoneVertices{0};
};
