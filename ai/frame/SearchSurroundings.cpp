/*
 * Copies boxes and viewers out of the NPC records into flat lists, which the point tests then read
 * without touching the map. Each Take call empties and refills its own list only, so the other
 * lists keep what an earlier call left there.
 */
#include "ai/frame/SearchSurroundings.h"

#include "ai/frame/NPCMap.h"

void SearchSurroundings::TakeBodies(const NPCMap& map, int32_t room, int32_t ignoreID) {
    m_bodies.clear();
    map.ForEachInRoom(room, [&](const NPCPlayer& r) {
        if (!r.IsLive() || (ignoreID != 0 && r.m_iID == ignoreID)) {
            return;
        }
        // The width is used whole as the reach to each side, while the height is halved first and
        // then truncated: width 33.7 and height 75 give reaches of 33 and 37.
        m_bodies.push_back({r.m_vxLoc, static_cast<float>(static_cast<int32_t>(r.m_rWidth)),
                            static_cast<float>(static_cast<int32_t>(r.m_rHeight / 2.0f))});
    });
}

void SearchSurroundings::TakeViewers(const NPCMap& map, const NPCPlayer& npc) {
    m_viewers.clear();
    map.ForEachInRoom(npc.m_lRoom, [&](const NPCPlayer& o) {
        // The searcher needs no test of its own, since sharing its own team already leaves it out.
        if (!o.IsLive() || o.HasState(NPC_CAPTURED_STATE) || o.m_ucTeamID == npc.m_ucTeamID ||
            o.m_ucTeamID == 0 || o.m_ucClassID == 20 || !o.IsFit()) {
            return;
        }
        m_viewers.push_back({o.m_iID, o.m_ucTeamID, o.m_vxLoc});
    });
}

void SearchSurroundings::TakeDestinations(const NPCMap& map, const NPCPlayer& npc) {
    m_destinations.clear();
    // FindIf serves as a walk over the records here: the predicate collects what it wants and
    // answers false, so no match ends the walk early.
    map.FindIf([&](const NPCPlayer& r) {
        if (r.IsLive() && r.m_iID != npc.m_iID && r.m_ucTeamID == npc.m_ucTeamID) {
            m_destinations.push_back(
                {r.m_vxDest, static_cast<float>(static_cast<int32_t>(r.m_rWidth)),
                 static_cast<float>(static_cast<int32_t>(r.m_rHeight / 2.0f))});
        }
        return false;
    });
}

// The faces count as inside: a centre x of 100 with a reach of 33 takes in 67 to 133. A body with
// zero reaches contains only its centre.
bool SearchSurroundings::InBox(const Body& b, const Vertex3& point) {
    const float w = b.halfWidth;
    const float h = b.halfHeight;
    return point.x >= b.centre.x - w && point.x <= b.centre.x + w && point.y >= b.centre.y - w &&
           point.y <= b.centre.y + w && point.z >= b.centre.z - h && point.z <= b.centre.z + h;
}

// Stops at the first box that holds the point; an empty list answers false.
bool SearchSurroundings::InAnyBox(const std::vector<Body>& bodies, const Vertex3& point) {
    for (const Body& b : bodies) {
        if (InBox(b, point)) {
            return true;
        }
    }
    return false;
}

bool SearchSurroundings::IsOccupied(const Vertex3& point) const {
    return InAnyBox(m_bodies, point);
}

bool SearchSurroundings::IsDestinationTaken(const Vertex3& point) const {
    return InAnyBox(m_destinations, point);
}
