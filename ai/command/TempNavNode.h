#pragma once
// A nav node for a point in a room: a node near the point, else one the game places there, else
// one placed at the point snapped to a floor height the game reported. A node placed here is
// handed back to the game's DeleteNavNodes when the object goes, on every way out.
#include <array>
#include <cstdint>

#include "core/NavNode.h"
#include "core/Vertex3.h"

class ZelAI;

class TempNavNode {
public:
    // Room of floor heights the game reports: a count and up to 50 heights.
    static constexpr size_t kHeightBufferSize = 51;

    TempNavNode(ZelAI& ai, int32_t room);
    ~TempNavNode();
    TempNavNode(const TempNavNode&) = delete;
    TempNavNode& operator=(const TempNavNode&) = delete;

    NavNode* Find(const Vertex3& point, float width, float height);

private:
    ZelAI& m_ai;
    int32_t m_room;
    NavNodeIter m_position{};
    bool m_placed = false;
    std::array<float, kHeightBufferSize> m_heights{};
};
