/*
 * Collects a run's counters into a plain snapshot and formats that as text. Take reads the
 * counters one by one without a lock, so values read while other threads still count may come from
 * slightly different moments. FormatGameStats works on the copy alone.
 */
#include "frame/GameStats.h"

#include <sstream>

GameStatsSnapshot GameStats::Take(uint32_t now) const {
    GameStatsSnapshot s;
    s.frames = frames_;
    // Unsigned subtraction stays right when the clock wraps: a start of 4294967000 and a now of
    // 200 give 496 ms.
    s.elapsedMs = static_cast<int32_t>(now - startTime_);
    s.lightCalcMs = lightCalcMs_;
    s.textureMemory = loaded_.textureMemory;
    s.meshTriangles = loaded_.meshTriangles;
    s.meshVertices = loaded_.meshVertices;
    s.matrixBones = loaded_.matrixBones;
    s.boneVertices = loaded_.boneVertices;
    s.keyBoneVertices = loaded_.keyBoneVertices;
    return s;
}

std::string FormatGameStats(const GameStatsSnapshot& s) {
    std::ostringstream text;
    // No time has passed: report no rate rather than dividing by zero.
    const double fps = s.elapsedMs > 0 ? s.frames * 1000.0 / s.elapsedMs : 0.0;
    text << "Game Stats:\n"
         << " total frames: " << s.frames << "\n"
         << " average fps: " << fps << "\n"
         << " Time to calculate lights: " << s.lightCalcMs * 0.001 << "\n"
         << " Texture Mem at 16bpp " << s.textureMemory << "\n"
         << " Math multiplier = " << s.meshTriangles << "*3 /" << s.meshVertices << "\n";
    if (s.matrixBones > 0) {
        // Widened to 64 bits before multiplying, so large counts cannot overflow. With 100 key
        // vertices and 20 bones it is (100 + 160) * 6 = 1560, and the whole-number division prints
        // 261.
        const int64_t divisor =
            (static_cast<int64_t>(s.keyBoneVertices) + static_cast<int64_t>(s.matrixBones) * 8) * 6;
        text << " Frames = " << (divisor != 0 ? 407378 / divisor : 0)
             << " Bones = " << s.matrixBones
             << " BoneVerts = " << (s.boneVertices - s.keyBoneVertices)
             << " TotalVerts = " << s.boneVertices;
    }
    return text.str();
}
