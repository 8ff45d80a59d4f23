#pragma once
// The next step of an NPC's path, taken under the AI lock: the record's cursor moves past it.
// None when the NPC has no path or stands at its end.
#include <mutex>
#include <optional>

#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "core/Vertex3.h"

inline std::optional<Vertex3> NextPathStep(NPCMap& map, NPCPlayer& npc) {
    std::lock_guard lock(map);
    if (const Vertex3* next = npc.GetNextPathVertex()) {
        return *next;
    }
    return std::nullopt;
}
