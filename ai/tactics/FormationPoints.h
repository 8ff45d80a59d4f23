// What the formation files share: the game's position of a member, the zero location test and
// the one-point path a member walks to its station along.
#pragma once
#include <memory>

#include "ai/frame/NPCPlayer.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "core/Vertex3.h"

namespace formation_points {

inline bool IsZeroLocation(const Vertex3& point) {
    return Trunc(point.x) == 0 && Trunc(point.y) == 0 && Trunc(point.z) == 0;
}

// The game's position of the NPC, or (0, 0, 0) without a snapshot; has tells which.
inline Vertex3 GamePosition(const ZelAI& ai, int32_t id, bool& has) {
    const CharacterSnapshot snapshot(ai, id);
    has = static_cast<bool>(snapshot);
    return snapshot ? snapshot.Position() : Vertex3(0.0f, 0.0f, 0.0f);
}

inline std::unique_ptr<Vertex3[]> OnePointPath(const Vertex3& point) {
    auto path = std::make_unique<Vertex3[]>(1);
    path[0] = point;
    return path;
}

}  // namespace formation_points
