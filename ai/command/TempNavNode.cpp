#include "ai/command/TempNavNode.h"

#include "ai/frame/ControlAI.h"
#include "ai/frame/ZelAI.h"

TempNavNode::TempNavNode(ZelAI& ai, int32_t room) : m_ai(ai), m_room(room) {}

TempNavNode::~TempNavNode() {
    if (m_placed) {
        m_ai.DeleteNavNodes(m_room, m_position);
    }
}

NavNode* TempNavNode::Find(const Vertex3& point, float width, float height) {
    if (NavNode* near = m_ai.GetNodeNear(point, m_room, width, height)) {
        return near;
    }
    m_heights.fill(0.0f);
    m_position = m_ai.NavNodeEnd(m_room);
    if (NavNode* placed = m_ai.PlaceNavNode(m_room, m_position, point, false, m_heights.data())) {
        m_placed = true;
        return placed;
    }
    // The count the game wrote back is clamped to the buffer.
    if (m_heights[0] > static_cast<float>(kHeightBufferSize - 1)) {
        m_heights[0] = static_cast<float>(kHeightBufferSize - 1);
    }
    Vertex3 snapped = point;
    if (m_heights[0] != 0.0f && ControlAI::SnapToFloorLevel(m_heights.data(), snapped)) {
        m_position = m_ai.NavNodeEnd(m_room);
        NavNode* placed = m_ai.PlaceNavNode(m_room, m_position, snapped, true, nullptr);
        m_placed = placed != nullptr;
        return placed;
    }
    return nullptr;
}
