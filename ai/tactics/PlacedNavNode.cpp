/*
 * Finds a nav node for a point by trying one source after another, and hands back the node it had
 * the game make. Find leaves the place of a temporary node in m_position and sets m_placed;
 * Release needs both to delete it. FitToFloor makes the same first attempt without an object and
 * keeps no node.
 */
#include "ai/tactics/PlacedNavNode.h"

#include "ai/frame/ControlAI.h"
#include "ai/frame/ZelAI.h"

namespace {

// The count the game wrote into a buffer, clamped to the buffer.
void ClampCount(std::array<float, PlacedNavNode::kHeightBufferSize>& heights) {
    // Slot 0 holds the count and slots 1 to 50 the heights, so a count of 60 becomes 50 and a
    // reader stays inside the buffer.
    constexpr float kMost = static_cast<float>(PlacedNavNode::kHeightBufferSize - 1);
    if (heights[0] > kMost) {
        heights[0] = kMost;
    }
}

}  // namespace

PlacedNavNode::PlacedNavNode(ZelAI& ai, int32_t room) : m_ai(ai), m_room(room) {}

void PlacedNavNode::Release() {
    if (m_placed) {
        // Cleared so that the destructor does nothing after an explicit Release.
        m_placed = false;
        m_ai.DeleteNavNodes(m_room, m_position);
    }
}

NavNode* PlacedNavNode::Find(Vertex3& point, float width, float height, Floor floor,
                             Fallback fallback) {
    Release();
    if (NavNode* near = m_ai.GetNodeNear(point, m_room, width, height)) {
        return near;
    }
    // Zeroes the count too, so heights from an earlier Find are not taken for this point's.
    m_heights.fill(0.0f);
    m_position = m_ai.NavNodeEnd(m_room);
    float* buffer = floor == Floor::kSnap ? m_heights.data() : nullptr;
    if (NavNode* placed = m_ai.PlaceNavNode(m_room, m_position, point, false, buffer)) {
        m_placed = true;
        return placed;
    }
    if (buffer != nullptr && m_heights[0] != 0.0f) {
        ClampCount(m_heights);
        Vertex3 snapped = point;
        if (ControlAI::SnapToFloorLevel(m_heights.data(), snapped)) {
            m_position = m_ai.NavNodeEnd(m_room);
            if (NavNode* placed = m_ai.PlaceNavNode(m_room, m_position, snapped, true, nullptr)) {
                m_placed = true;
                // Written only on success: the nearest-node fallback below still searches from the
                // caller's own height.
                point = snapped;
                return placed;
            }
        }
    }
    return fallback == Fallback::kNearest ? m_ai.GetNearestNode(point, m_room) : nullptr;
}

bool PlacedNavNode::FitToFloor(ZelAI& ai, int32_t room, Vertex3& point) {
    std::array<float, kHeightBufferSize> heights{};
    NavNodeIter position = ai.NavNodeEnd(room);
    if (ai.PlaceNavNode(room, position, point, false, heights.data()) != nullptr) {
        ai.DeleteNavNodes(room, position);
        return true;
    }
    // No node and no heights still answers true, with the point unchanged, so true does not prove
    // that a node fits there.
    if (heights[0] == 0.0f) {
        return true;
    }
    ClampCount(heights);
    return ControlAI::SnapToFloorLevel(heights.data(), point);
}
