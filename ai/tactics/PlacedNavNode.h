#pragma once
// A nav node for a point in a room, held for one search: a node near the point; else a temporary
// node the game places there (the floor heights under the point come back in a buffer of 51
// floats); else a temporary node placed by force at the point lowered onto the nearest of those
// floor heights; else, when asked for, the room's nearest node. A temporary node is handed to the
// game's DeleteNavNodes (which queues its removal) when the object goes or on Release, on every
// way out.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/NavNode.h"
#include "core/Vertex3.h"

class ZelAI;

class PlacedNavNode {
public:
    // A count and up to 50 floor heights.
    static constexpr size_t kHeightBufferSize = 51;

    enum class Floor {
        kSnap,      // an unforced placement with the height buffer, then a forced one on the floor
        kNoBuffer,  // one unforced placement without the buffer: the point is never lowered
    };
    enum class Fallback {
        kNearest,  // the room's nearest node when nothing could be placed
        kNone,
    };

    PlacedNavNode(ZelAI& ai, int32_t room);
    ~PlacedNavNode() { Release(); }
    PlacedNavNode(const PlacedNavNode&) = delete;
    PlacedNavNode& operator=(const PlacedNavNode&) = delete;

    // The node for the point; the point is lowered onto a floor when a forced node was placed
    // there. Null when nothing qualifies. One object holds at most one temporary node: a second
    // Find first releases the node of the first.
    NavNode* Find(Vertex3& point, float width, float height, Floor floor = Floor::kSnap,
                  Fallback fallback = Fallback::kNearest);
    bool IsTemporary() const { return m_placed; }
    // Queues the removal of the temporary node now (nothing when none was placed).
    void Release();

    // Fits a point to the floor: the game places a node there and the node is removed at once
    // (the point keeps its height); when none could be placed but floor heights came back, the
    // point is lowered onto the nearest one. False when the point could not be fitted (heights
    // came back but none lies below it).
    static bool FitToFloor(ZelAI& ai, int32_t room, Vertex3& point);

private:
    ZelAI& m_ai;
    int32_t m_room;
    NavNodeIter m_position{};
    bool m_placed = false;
    std::array<float, kHeightBufferSize> m_heights{};
};
