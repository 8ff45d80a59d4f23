#pragma once
// The statistics of a run, shown by the statistics box when the game ends: the Game's own
// counters and what loading made. Each counter is written by one thread at a time and read by
// others, so each is atomic.
#include <atomic>
#include <cstdint>
#include <string>

#include "stream/LoadCounts.h"

struct GameStatsSnapshot;

class GameStats {
public:
    // One more frame drawn.
    void CountFrame() { ++frames_; }
    // The real time the elapsed time counts from: when the window was made, and again when a
    // level finished loading.
    void SetStartTime(uint32_t now) { startTime_ = now; }
    // Milliseconds spent lighting the last loaded level.
    void SetLightCalcTime(int32_t ms) { lightCalcMs_ = ms; }
    // What the run's loading made: textures, meshes, bones.
    LoadCounts& Loaded() { return loaded_; }

    // The counters now, with the elapsed time since the start time.
    GameStatsSnapshot Take(uint32_t now) const;

private:
    std::atomic<int32_t> frames_{0};
    std::atomic<uint32_t> startTime_{0};
    std::atomic<int32_t> lightCalcMs_{0};
    LoadCounts loaded_;
};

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

// The text of the statistics box.
std::string FormatGameStats(const GameStatsSnapshot& stats);
