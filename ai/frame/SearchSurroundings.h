// What a path search reads of the NPC records, copied under the AI lock before the search walks
// the nav nets, so that the search holds only the nav lock: the body boxes of the live NPCs in
// the searcher's room (occupancy) and the enemies there who could see a point (visibility); for
// the cover search also where the searcher's team mates are going. The
// storage is kept between searches, so a search allocates nothing once it has grown.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Vertex3.h"

class NPCMap;
class NPCPlayer;

class SearchSurroundings {
public:
    struct Viewer {
        int32_t id;
        uint8_t team;
        Vertex3 at;
    };

    // Both take the records with the AI lock held by the caller.
    // The live NPCs of the room other than ignoreID (0: none ignored).
    void TakeBodies(const NPCMap& map, int32_t room, int32_t ignoreID);
    // The NPCs that can see for the visibility test of npc: live, not captured, fit, of another
    // team than npc's and not of team 0, not of class 20, in npc's room; in id order.
    void TakeViewers(const NPCMap& map, const NPCPlayer& npc);

    // The destinations of the live NPCs of npc's team other than npc, each with its body box, in
    // every room.
    void TakeDestinations(const NPCMap& map, const NPCPlayer& npc);

    // Whether the point lies in the body box of a body taken (as NPCMap::IsOccupied).
    bool IsOccupied(const Vertex3& point) const;
    // Whether the point lies in the box about a destination taken (as
    // NPCMap::IsDestinationTaken).
    bool IsDestinationTaken(const Vertex3& point) const;
    const std::vector<Viewer>& Viewers() const { return m_viewers; }

private:
    struct Body {
        Vertex3 centre;
        float halfWidth;   // the record's width, truncated
        float halfHeight;  // half its height, truncated
    };
    static bool InBox(const Body& body, const Vertex3& point);
    static bool InAnyBox(const std::vector<Body>& bodies, const Vertex3& point);

    std::vector<Body> m_bodies;
    std::vector<Body> m_destinations;
    std::vector<Viewer> m_viewers;
};
