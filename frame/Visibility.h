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

    Game& game_;
    std::vector<Sighting> sightings_;  // kept between passes
};
