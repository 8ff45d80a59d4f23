#pragma once
// Process-wide statistics of a run, shown by the statistics box when the game ends. Each is
// written by one thread at a time and read by others, so each is atomic.
#include <atomic>
#include <cstdint>
#include <string>

namespace gamestats {

// Frames drawn since the start.
extern std::atomic<int32_t> FrameCounter;
// Real time when the window was made, set again when a level finished loading.
extern std::atomic<uint32_t> StartTime;
// Milliseconds spent lighting the last loaded level.
extern std::atomic<int32_t> LightCalcTime;

}  // namespace gamestats

struct GameStatsSnapshot {
    int32_t frames = 0;
    int32_t elapsedMs = 0;
    int32_t lightCalcMs = 0;
    int32_t textureMemory = 0;
    int32_t meshTriangles = 0;
    int32_t meshVertices = 0;
    int32_t matrixBones = 0;
    int32_t boneVertices = 0;
    int32_t keyBoneVertices = 0;
};

// The counters now, with the elapsed time since the start time.
GameStatsSnapshot TakeGameStats(uint32_t now);
// The text of the statistics box.
std::string FormatGameStats(const GameStatsSnapshot& stats);
