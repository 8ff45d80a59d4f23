// Capture, pursuit and help: the finders that choose whom a supporter helps.
#include <mutex>
#include <vector>

#include "ai/frame/AITrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/TacticsAI.h"

namespace {

constexpr int kFullHealth = 100;
// A rally candidate whose last report lies this long before now is not rallied any more.
constexpr uint32_t kRallyMaxAgeMs = 30000;
constexpr int32_t kSupportStartLength = 99999;
// The measure a support target must exceed: this many times twice the supporter's width.
constexpr int kSupportDistanceFactor = 5;

int Trunc(float value) {
    return static_cast<int>(value);
}

// The first of the NPC's squad mates (live, same team and squad, not the NPC) that passes the
// test, in id order; null when none.
template <class Test>
NPCPlayer* FirstSquadMate(NPCMap& map, const NPCPlayer& npc, Test&& test) {
    return map.FindIf([&](const NPCPlayer& mate) {
        return &mate != &npc && mate.IsLive() && mate.m_ucTeamID == npc.m_ucTeamID &&
               mate.m_ucSquadID == npc.m_ucSquadID && test(mate);
    });
}

void SetHelped(NPCMap& map, NPCTask& task, int32_t id) {
    std::lock_guard lock(map);
    task.SetArg(0, id);
}

}  // namespace

void TacticsAI::FindRepairTarget(NPCPlayer& npc, NPCTask& task) {
    NPCMap& map = m_pAI->GetNPCMap();
    const auto damaged = [](const NPCPlayer& mate) { return mate.m_ucHealth < kFullHealth; };
    NPCPlayer* found = FirstSquadMate(
        map, npc, [&](const NPCPlayer& mate) { return mate.IsFit() && damaged(mate); });
    if (found == nullptr) {
        found = FirstSquadMate(map, npc, damaged);
    }
    if (found != nullptr) {
        SetHelped(map, task, found->m_iID);
    }
}

void TacticsAI::FindRallyTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const ControlAI& control = ai.GetControlAI();
    const uint32_t now = ai.GetGameTime();
    // Only a time before now can be too old: a time ahead of the clock (a wait still running)
    // is recent, not the largest age the unsigned difference would make of it.
    const auto tooOld = [now](const NPCPlayer& mate) {
        return mate.m_dwTime != 0 && mate.m_dwTime < now && now - mate.m_dwTime > kRallyMaxAgeMs;
    };
    const auto wild = [](const NPCPlayer& mate) {
        return mate.HasState(NPC_PANIC_STATE | NPC_BERSERK_STATE);
    };
    const auto broken = [&](const NPCPlayer& mate) {
        return control.IsMoraleBroken(mate) && !tooOld(mate);
    };
    NPCPlayer* found = FirstSquadMate(map, npc, [&](const NPCPlayer& mate) {
        return broken(mate) && mate.IsFit() && !wild(mate);
    });
    if (found == nullptr) {
        found = FirstSquadMate(map, npc,
                               [&](const NPCPlayer& mate) { return broken(mate) && !wild(mate); });
    }
    if (found == nullptr) {
        found = FirstSquadMate(map, npc, broken);
    }
    if (found != nullptr) {
        SetHelped(map, task, found->m_iID);
    }
}

void TacticsAI::FindSupportTarget(NPCPlayer& npc, NPCTask& task) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    SetHelped(map, task, 0);
    const bool known = control.AreOpforsKnown(npc);

    std::vector<NPCPlayer*> team;
    {
        std::lock_guard lock(map);
        for (const auto& [id, record] : map) {
            if (record.get() != &npc && record->IsLive() && record->m_ucTeamID == npc.m_ucTeamID) {
                team.push_back(record.get());
            }
        }
    }
    const NPCPlayer* chosen = nullptr;
    int32_t best = known ? 0 : kSupportStartLength;
    for (NPCPlayer* mate : team) {
        if (known) {
            int distance = 0;
            const int32_t enemy =
                control.GetNearestOpfor(mate->m_ucTeamID, mate->m_vxLoc, npc.m_lRoom, distance);
            if (map.Find(enemy, true) != nullptr && distance != 0 && best < distance) {
                best = distance;
                chosen = mate;
            }
        } else {
            const int32_t length =
                control.GetTruePathLength(*mate, mate->m_vxLoc, npc.m_vxLoc, npc.m_lRoom, false);
            if (length != 0 && length < best) {
                best = length;
                chosen = mate;
            }
        }
    }
    if (chosen != nullptr && best > kSupportDistanceFactor * Trunc(npc.m_rWidth + npc.m_rWidth)) {
        SetHelped(map, task, chosen->m_iID);
        AI_TRACE("CommandAI::FindSupportTarget() NPC %d supports NPC %d at %d \n", npc.m_iID,
                 chosen->m_iID, best);
    }
}
