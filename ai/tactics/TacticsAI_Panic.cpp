// Panic and berserk moves: one node at a time away from (panic) or towards (berserk) the enemy
// nearest to each neighbouring node.
#include <mutex>
#include <vector>

#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NavWalkGuard.h"
#include "ai/frame/ZelAI.h"
#include "ai/tactics/CharacterSnapshot.h"
#include "ai/tactics/PlacedNavNode.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CharacterState.h"
#include "core/NavNode.h"

namespace {

// The points of the nav node's neighbours at the point (moved onto the floor found there), read
// under the nav lock: the enemy queries that measure them ask the game for snapshots, so they run
// after it is released.
std::vector<Vertex3> NeighbourPoints(ZelAI& ai, const NPCPlayer& npc, Vertex3& point) {
    std::vector<Vertex3> neighbours;
    PlacedNavNode startNode(ai, npc.m_lRoom);
    NavWalkGuard walk(ai);
    if (NavNode* node = startNode.Find(point, npc.m_rWidth, npc.m_rHeight)) {
        for (NavLink* link = node->GetFirstLink(); link != nullptr; link = link->NextAt(node)) {
            if (NavNode* other = link->OtherEnd(node)) {
                neighbours.push_back(other->GetPosition());
            }
        }
    }
    return neighbours;
}

}  // namespace

void TacticsAI::CreatePanicMove(NPCPlayer& npc) {
    if (npc.m_ucControl == 0) {
        return;
    }
    PanicOrBerserk(npc, false);
}

void TacticsAI::CreateBerserkMove(NPCPlayer& npc) {
    PanicOrBerserk(npc, true);
}

void TacticsAI::PanicOrBerserk(NPCPlayer& npc, bool berserk) {
    ZelAI& ai = AI();
    ControlAI& control = ai.GetControlAI();
    const char* routine = berserk ? "CreateBerserkMove" : "CreatePanicMove";
    if (const char* name = TaskName(npc.m_iTask)) {
        TACTICS_TRACE_AS(routine, "for NPC %d Task=%s from %f,%f,%f \n", npc.m_iID, name,
                         TACTICS_XYZ(npc.m_vxLoc));
    }
    if (berserk) {
        control.DoNPCShoot(npc, nullptr);
    }
    Vertex3 here = npc.m_vxLoc;
    // No neighbour with an enemy: best stays unset, which sends no move.
    Vertex3 best = kNoPosition;
    if (!ChooseByEnemyDistance(npc, NeighbourPoints(ai, npc, here), berserk, best)) {
        GetAdjacentNode(npc, here, best, false);
    }
    SetSpeed(npc, NPC_SPEED_MOVE);
    TACTICS_TRACE_AS(routine, "NPC %d going to %f,%f,%f \n", npc.m_iID, TACTICS_XYZ(best));
    if (!berserk) {
        TracePanicState(npc);
    }
    if (best.x == kNoCoord) {
        // Nowhere to go: no neighbour had an enemy and no adjacent node was found.
        TACTICS_TRACE_AS(routine, "NPC %d has no node to go to \n", npc.m_iID);
    } else if (npc.m_vxDest != best) {
        MoveToDest(npc, best, berserk ? kStand : WoundedStance(npc));
        if (berserk && npc.m_pvxPath3D == nullptr) {
            GetAdjacentNode(npc, npc.m_vxLoc, best, true);
            TACTICS_TRACE("CreateBerserkMove", "NPC %d trying adjacent node of %f,%f,%f \n",
                          npc.m_iID, TACTICS_XYZ(best));
            MoveToDest(npc, best, kStand);
        }
    }
    if (berserk) {
        control.DoNPCShoot(npc, nullptr);
    }
}

bool TacticsAI::ChooseByEnemyDistance(NPCPlayer& npc, const std::vector<Vertex3>& neighbours,
                                      bool berserk, Vertex3& best) {
    ControlAI& control = AI().GetControlAI();
    const char* routine = berserk ? "CreateBerserkMove" : "CreatePanicMove";
    const int start = berserk ? kFarthest : 0;
    int bestDistance = start;
    for (const Vertex3& p : neighbours) {
        int d = 0;
        const int32_t enemy = control.GetNearestOpfor(npc.m_ucTeamID, p, npc.m_lRoom, d);
        if (enemy == kNoNPC) {
            continue;
        }
        TACTICS_TRACE_AS(routine, "Opfor %d is at distance %d best is %f,%f,%f \n", enemy, d,
                         TACTICS_XYZ(best));
        if (d != 0 && (berserk ? d < bestDistance : d > bestDistance)) {
            bestDistance = d;
            best = p;
        }
    }
    return bestDistance != start;
}

void TacticsAI::TracePanicState(NPCPlayer& npc) {
    const CharacterSnapshot snapshot(AI(), npc.m_iID);
    if (const CharacterState* state = snapshot.State()) {
        TACTICS_TRACE("CreatePanicMove", "CharInfo Health=%f Morale=%f Stamina=%f \n",
                      static_cast<double>(state->GetHealth()),
                      static_cast<double>(state->GetMorale()),
                      static_cast<double>(state->GetStamina()));
        TACTICS_TRACE("CreatePanicMove",
                      "CharInfo Stance=%d Speed=%d Velocity=%f,%f,%f  time "
                      "%u \n\n",
                      state->GetStance(), state->GetSpeed(), TACTICS_XYZ(snapshot.Velocity()),
                      AI().GetGameTime());
    }
}
