/*
 * Checks a parsed level plan and works out, room by room, the openings its doors cut into the
 * walls. Resolve first tests every box and what stands in it, and compares each room with the
 * earlier ones. It then hands the doors one at a time to AddDoor, which finds the common wall,
 * sizes the doorway and records a pair of linked openings. The reachability search runs last
 * because it follows those links. Room numbers held in openings are 1-based, with 0 for no such
 * room, so vector lookups subtract one. The first broken rule throws, so a returned result has
 * passed all the checks.
 */
#include "tools/contentbuilder/LevelLayout.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <sstream>

#include "tools/contentbuilder/SourceFile.h"

namespace {

// Slack for comparing coordinates, in level units: faces less than a thousandth apart count as
// touching.
constexpr float kEps = 1e-3f;

[[noreturn]] void Fail(const SourcePlace& place, const std::string& what) {
    throw SourceError(place.file, place.line, what);
}

// Stream output drops trailing zeros, so a limit of 10 reads "10" where std::to_string would give
// "10.000000".
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Ranges that merely touch do not overlap: for 0 to 20 against 20 to 40 the second test, 20 <
// 19.999, is false. This is what lets neighbouring rooms share a wall plane.
bool Overlap(float a0, float a1, float b0, float b1) {
    return a0 < b1 - kEps && b0 < a1 - kEps;
}

// Grows each block by the margin on all four sides and ignores its height, so a low crate counts
// as much as a pillar. The grown edge itself is still free: with a block from x 4 to 6 and a
// margin of 1.5, x 2.5 passes, while 2.6 is refused if y lies within too.
bool InsideBlock(const RoomPlan& room, float x, float y, float margin) {
    for (const BlockPlan& block : room.blocks) {
        if (x > block.x0 - margin && x < block.x1 + margin && y > block.y0 - margin &&
            y < block.y1 + margin) {
            return true;
        }
    }
    return false;
}

// A standing place in the room: inside the walls with room to stand, not in a block.
void CheckStandingPlace(const RoomPlan& room, float x, float y, const SourcePlace& place,
                        const char* what) {
    // Serves both tests below: in a room from x 0 to 8, places from 1.5 to 6.5 pass the wall test,
    // ends included.
    const float margin = 1.5f;
    if (x < room.min.x + margin || x > room.max.x - margin || y < room.min.y + margin ||
        y > room.max.y - margin) {
        Fail(place, std::string("the ") + what + " stands outside room '" + room.name +
                        "' or too close to its walls");
    }
    if (InsideBlock(room, x, y, margin)) {
        Fail(place, std::string("the ") + what + " stands in a pillar or crate");
    }
}

void CheckRoom(const RoomPlan& room) {
    // Must come first, since the tests below measure against the box.
    if (!room.hasBox) {
        Fail(room.place, "room '" + room.name + "' has no 'box'");
    }
    const float height = room.max.z - room.min.z;
    for (const BlockPlan& block : room.blocks) {
        // A block flush with a wall is refused too; it has to leave a small gap on every side.
        if (block.x0 < room.min.x + kEps || block.x1 > room.max.x - kEps ||
            block.y0 < room.min.y + kEps || block.y1 > room.max.y - kEps) {
            Fail(block.place, "the block is not inside the walls of room '" + room.name + "'");
        }
        if (block.height >= height - kEps) {
            Fail(block.place, "the crate reaches the ceiling; make it a pillar");
        }
    }
    if (room.hasCamera) {
        CheckStandingPlace(room, room.cameraX, room.cameraY, room.cameraPlace, "camera");
    }
    for (const AnchorPlan& anchor : room.anchors) {
        CheckStandingPlace(room, anchor.x, anchor.y, anchor.place, "anchor");
    }
    for (const ObjectPlan& object : room.objects) {
        CheckStandingPlace(room, object.x, object.y, object.place, "object");
    }
}

// The wall two rooms share: the side of each and the shared stretch along the wall's axis.
struct SharedWall {
    // The same wall named from each room, so the two sides are opposites.
    WallSide sideA, sideB;
    float low, high;
};

// Tries the four pairs of facing sides. The planes must coincide and the rooms must run side by
// side for more than kEps, so rooms meeting only at a corner share nothing. Heights are left to
// AddDoor. After a false result the stretch in `wall` may be a leftover and means nothing.
bool FindSharedWall(const RoomPlan& a, const RoomPlan& b, SharedWall& wall) {
    const auto along = [&](bool xAxis) {
        wall.low = xAxis ? std::max(a.min.x, b.min.x) : std::max(a.min.y, b.min.y);
        wall.high = xAxis ? std::min(a.max.x, b.max.x) : std::min(a.max.y, b.max.y);
        return wall.high - wall.low > kEps;
    };
    // Room a at x 0 to 20, y 0 to 20 and room b at x 20 to 40, y 10 to 30 meet here, sharing y 10
    // to 20.
    if (std::fabs(a.max.x - b.min.x) < kEps && along(false)) {
        wall.sideA = WallSide::kEast;
        wall.sideB = WallSide::kWest;
        return true;
    }
    if (std::fabs(a.min.x - b.max.x) < kEps && along(false)) {
        wall.sideA = WallSide::kWest;
        wall.sideB = WallSide::kEast;
        return true;
    }
    if (std::fabs(a.max.y - b.min.y) < kEps && along(true)) {
        wall.sideA = WallSide::kNorth;
        wall.sideB = WallSide::kSouth;
        return true;
    }
    if (std::fabs(a.min.y - b.max.y) < kEps && along(true)) {
        wall.sideA = WallSide::kSouth;
        wall.sideB = WallSide::kNorth;
        return true;
    }
    return false;
}

// Widens both doorways by their frames, so two on one side need 1.5 units of wall between them: 0
// to 5 and 6 to 11 become -0.75 to 5.75 and 5.25 to 11.75, and clash. Height can be ignored
// because each opening starts at the floor.
void CheckFreeWall(const RoomPlan& room, const RoomLayout& layout, const Opening& opening,
                   const SourcePlace& place) {
    const float t = LevelLayout::kTrim;
    for (const Opening& other : layout.openings) {
        if (other.side == opening.side &&
            Overlap(other.low - t, other.high + t, opening.low - t, opening.high + t)) {
            Fail(place, "the doorway overlaps another doorway of room '" + room.name + "'");
        }
    }
}

void AddDoor(const LevelPlan& level, const DoorPlan& door, std::vector<RoomLayout>& layouts) {
    const int ia = LevelLayout::RoomIndex(level, door.roomA);
    const int ib = LevelLayout::RoomIndex(level, door.roomB);
    for (const auto& [index, name] : {std::pair{ia, door.roomA}, std::pair{ib, door.roomB}}) {
        if (index == 0) {
            Fail(door.place, "no room named '" + name + "'");
        }
    }
    if (ia == ib) {
        Fail(door.place, "a door joins two different rooms");
    }
    const RoomPlan& a = level.rooms[static_cast<std::size_t>(ia - 1)];
    const RoomPlan& b = level.rooms[static_cast<std::size_t>(ib - 1)];
    SharedWall wall{};
    if (!FindSharedWall(a, b, wall)) {
        Fail(door.place, "rooms '" + a.name + "' and '" + b.name + "' share no wall");
    }
    // Both openings take bottom and top from room a's floor, which suits room b only if the floors
    // are level.
    if (std::fabs(a.min.z - b.min.z) > kEps) {
        Fail(door.place,
             "rooms '" + a.name + "' and '" + b.name + "' have floors at different heights");
    }
    // Without a given centre the doorway sits in the middle: a shared stretch of 10 to 20 and a
    // width of 5 give 12.5 to 17.5, or 11.75 to 18.25 with the frame.
    const float centre = door.hasCentre ? door.centre : (wall.low + wall.high) / 2;
    Opening opening;
    opening.low = centre - door.width / 2;
    opening.high = centre + door.width / 2;
    opening.bottom = a.min.z;
    opening.top = a.min.z + door.height;
    const float t = LevelLayout::kTrim;
    if (opening.low - t < wall.low - kEps || opening.high + t > wall.high + kEps) {
        Fail(door.place, "the doorway and its frame do not fit the shared wall, which runs from " +
                             Number(wall.low) + " to " + Number(wall.high));
    }
    // The lower ceiling decides. A doorway 8 high needs 8.75 units, so it does not fit a room only
    // 8 units high.
    if (opening.top + t > std::min(a.max.z, b.max.z) + kEps) {
        Fail(door.place, "the doorway and its frame are higher than the rooms");
    }
    RoomLayout& la = layouts[static_cast<std::size_t>(ia - 1)];
    RoomLayout& lb = layouts[static_cast<std::size_t>(ib - 1)];
    opening.door = door.description;
    Opening inA = opening;
    inA.side = wall.sideA;
    Opening inB = opening;
    inB.side = wall.sideB;
    // One door is seen from both rooms, so just the second room's view is flipped, and only if
    // there is a door.
    inB.doorFlip = !door.description.empty();
    CheckFreeWall(a, la, inA, door.place);
    CheckFreeWall(b, lb, inB, door.place);
    // An id is the opening's position in its list plus one, so it is taken before the push_back
    // calls. Both ids must be known before either opening can name its partner.
    inA.portalId = static_cast<int>(la.openings.size()) + 1;
    inB.portalId = static_cast<int>(lb.openings.size()) + 1;
    inA.otherRoom = ib;
    inA.otherPortal = inB.portalId;
    inB.otherRoom = ia;
    inB.otherPortal = inA.portalId;
    la.openings.push_back(inA);
    lb.openings.push_back(inB);
}

// Breadth-first search from the start room. AddDoor records each door in both rooms, so a door
// leads both ways.
void CheckReachable(const LevelPlan& level, const std::vector<RoomLayout>& layouts, int start) {
    // Slot 0 stays unused so that 1-based room numbers index directly.
    std::vector<bool> seen(layouts.size() + 1, false);
    std::queue<int> open;
    open.push(start);
    seen[static_cast<std::size_t>(start)] = true;
    while (!open.empty()) {
        const int room = open.front();
        open.pop();
        for (const Opening& opening : layouts[static_cast<std::size_t>(room - 1)].openings) {
            if (!seen[static_cast<std::size_t>(opening.otherRoom)]) {
                // Marked when queued, not when visited, so a room enters the queue once even where
                // doors form a loop.
                seen[static_cast<std::size_t>(opening.otherRoom)] = true;
                open.push(opening.otherRoom);
            }
        }
    }
    for (std::size_t i = 1; i <= layouts.size(); ++i) {
        if (!seen[i]) {
            const RoomPlan& room = level.rooms[i - 1];
            Fail(room.place, "room '" + room.name + "' cannot be reached from the start room");
        }
    }
}

}  // namespace

// The first match wins. Callers must test for 0 before subtracting one to index the rooms.
int LevelLayout::RoomIndex(const LevelPlan& level, const std::string& name) {
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
        if (level.rooms[i].name == name) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

std::vector<RoomLayout> LevelLayout::Resolve(const LevelPlan& level) {
    if (level.rooms.empty()) {
        Fail(level.place, "the level has no rooms");
    }
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
        const RoomPlan& room = level.rooms[i];
        CheckRoom(room);
        // Looking only at earlier rooms tests each pair once. Overlap is needed on all three axes,
        // so rooms may lie above one another.
        for (std::size_t j = 0; j < i; ++j) {
            const RoomPlan& other = level.rooms[j];
            if (Overlap(room.min.x, room.max.x, other.min.x, other.max.x) &&
                Overlap(room.min.y, room.max.y, other.min.y, other.max.y) &&
                Overlap(room.min.z, room.max.z, other.min.z, other.max.z)) {
                Fail(room.place, "room '" + room.name + "' overlaps room '" + other.name + "'");
            }
        }
    }
    // Sized once, before the doors: AddDoor holds references to two entries at a time and finds
    // them by room number.
    std::vector<RoomLayout> layouts(level.rooms.size());
    for (const DoorPlan& door : level.doors) {
        AddDoor(level, door, layouts);
    }
    if (level.startRoom.empty()) {
        Fail(level.place, "the level has no 'start' room");
    }
    const int start = RoomIndex(level, level.startRoom);
    if (start == 0) {
        Fail(level.startPlace, "no room named '" + level.startRoom + "'");
    }
    CheckReachable(level, layouts, start);
    return layouts;
}
