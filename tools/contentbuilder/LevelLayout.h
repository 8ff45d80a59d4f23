#pragma once
// Turns a level description into the openings of each room: finds the wall each doorway lies
// in, numbers the portals of every room, pairs them, and checks that the level makes sense
// (rooms apart, doorways inside the walls they share, every room reachable from the start).
#include <string>
#include <vector>

#include "tools/contentbuilder/LevelPlan.h"

// The four walls of a box room, counter-clockwise seen from above, from the wall at min y.
enum class WallSide { kSouth, kEast, kNorth, kWest };

// A doorway in one room's wall and the portal that fills it.
struct Opening {
    WallSide side = WallSide::kSouth;
    float low = 0, high = 0;  // along the wall's axis (x for south and north, y for east and west)
    float bottom = 0, top = 0;  // z
    int portalId = 0;           // this room's portal
    int otherRoom = 0;          // 1-based index of the room behind it
    int otherPortal = 0;        // that room's portal
    std::string door;           // door description in the doorway; empty: none
    bool doorFlip = false;      // the door is seen from its far side in this room
};

struct RoomLayout {
    std::vector<Opening> openings;  // in portal id order
};

class LevelLayout {
public:
    // The frame around a doorway, on the wall.
    static constexpr float kTrim = 0.75f;

    // One layout per room, in room order. Throws SourceError at the statement at fault.
    static std::vector<RoomLayout> Resolve(const LevelPlan& level);
    // 1-based index of the named room, or 0.
    static int RoomIndex(const LevelPlan& level, const std::string& name);
};
