#pragma once
// Walks over an NPC's mates under the AI lock: the live records other than the NPC itself (unless
// asked for) that share what the filter asks for, in ascending id. The lock is re-entrant, so the
// visitor may call into Control AI, which takes it again.
#include <cstdint>
#include <mutex>
#include <vector>

#include "ai/frame/NPCMap.h"

struct MateFilter {
    bool sameTeam = true;
    bool sameSquad = true;
    bool sameTask = false;
    bool sameRoom = false;
    // Skip dead records and reinforcements not yet entered.
    bool liveOnly = true;
    // The NPC's own record passes too (when it passes the rest).
    bool includeSelf = false;

    // Every squad of the NPC's team.
    static MateFilter WholeTeam() {
        MateFilter filter;
        filter.sameSquad = false;
        return filter;
    }
    // The NPC's squad with the NPC itself.
    static MateFilter SquadWithSelf() {
        MateFilter filter;
        filter.includeSelf = true;
        return filter;
    }

    bool Accepts(const NPCPlayer& npc, const NPCPlayer& mate) const {
        return (includeSelf || (&mate != &npc && mate.m_iID != npc.m_iID)) &&
               (!liveOnly || mate.IsLive()) && (!sameTeam || mate.m_ucTeamID == npc.m_ucTeamID) &&
               (!sameSquad || mate.m_ucSquadID == npc.m_ucSquadID) &&
               (!sameTask || mate.m_iTask == npc.m_iTask) &&
               (!sameRoom || mate.m_lRoom == npc.m_lRoom);
    }
};

// Calls visit(mate) for every accepted mate; visit returns true to end the walk. Answers the
// mate the walk ended at, or null.
template <class Visit>
NPCPlayer* ForEachMate(NPCMap& map, const NPCPlayer& npc, const MateFilter& filter, Visit&& visit) {
    std::lock_guard lock(map);
    for (const auto& [id, record] : map) {
        if (filter.Accepts(npc, *record) && visit(*record)) {
            return record.get();
        }
    }
    return nullptr;
}

// The accepted mates that also pass keep(mate), in ascending id.
template <class Keep>
std::vector<NPCPlayer*> CollectMates(NPCMap& map, const NPCPlayer& npc, const MateFilter& filter,
                                     Keep&& keep) {
    std::vector<NPCPlayer*> found;
    ForEachMate(map, npc, filter, [&](NPCPlayer& mate) {
        if (keep(mate)) {
            found.push_back(&mate);
        }
        return false;
    });
    return found;
}

// Every accepted mate, in ascending id.
inline std::vector<NPCPlayer*> CollectMates(NPCMap& map, const NPCPlayer& npc,
                                            const MateFilter& filter) {
    return CollectMates(map, npc, filter, [](const NPCPlayer&) { return true; });
}
