#pragma once
// The visibility pass of a run: every 500 ms of play and at the end of a level's load, doors
// open near living characters, each pair of living characters of different teams is tested for
// line of sight once, and the AI library hears of every change. Game thread only.
#include <cstdint>
#include <vector>

#include "core/Vertex3.h"

class Character;
class Game;
class WorldObject;

class Visibility {
public:
    explicit Visibility(Game& game) : game_(game) {}
    Visibility(const Visibility&) = delete;
    Visibility& operator=(const Visibility&) = delete;

    // Doors first, then line of sight between the registered troops; the sound listener
    // follows the view.
    void VisibilityPass(int32_t time);
    // Line of sight from the observer to the centre of the target's box, tested in the
    // observer's room (a target in the next room is seen through the portal between them);
    // updates both seen sets (the target's only while it is a living character) and reports
    // each change.
    void CheckVisibility(Character& observer, WorldObject& target, int32_t time);

private:
    // What the pass reads of each troop, taken once per pass rather than once per pair.
    struct Sighting {
        Character* character;
        Vertex3 centre;  // of the troop's box at the pass's time
        int32_t room;
        int32_t team;
        bool takesPart;
    };

    void Check(Character& observer, int32_t observerRoom, WorldObject& target, int32_t targetRoom,
               const Vertex3& centre, int32_t time);
    // Rooms that share a portal (either way), and each room with itself.
    void MarkNeighbours();
    // Whether the sight test of rooms a and b can differ from "not seen": true for rooms
    // outside the level's range.
    bool MaySee(int32_t a, int32_t b) const;
    // Which troop already holds which other in its seen set, by place in the pass's list.
    void MarkSeen();
    bool Holds(std::size_t observer, std::size_t target) const;

    Game& game_;
    // Kept between passes: no allocation once the troops and rooms are counted.
    std::vector<Sighting> sightings_;
    std::vector<uint8_t> neighbours_;  // roomSpan_ x roomSpan_
    int32_t roomSpan_ = 0;
    std::vector<int32_t> placeOfId_;  // a troop's id -> its place in sightings_, or -1
    std::vector<uint64_t> held_;      // sightings_.size() rows of heldWords_ words
    std::size_t heldWords_ = 0;
};
