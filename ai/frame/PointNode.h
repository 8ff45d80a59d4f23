#pragma once
// The nav node that Control AI's path and node helpers use for an arbitrary point.
#include <array>
#include <cstdint>

#include "ai/frame/ControlAI.h"
#include "ai/frame/ZelAI.h"
#include "core/NavNode.h"
#include "core/Vertex3.h"

// The floor heights the game answers for a placed node.
inline constexpr int kHeightBufferSize = 51;
using HeightBuffer = std::array<float, kHeightBufferSize>;

// The nav node used for a point. A node placed for the point is temporary: it is handed to
// DeleteNavNodes when this object is released or destroyed, on every way out of the operation.
class PointNode {
public:
    enum class Source { kNone, kNear, kPlaced, kPlacedSnapped, kNearest };

    PointNode(ZelAI& ai, int32_t room) : m_ai(ai), m_room(room) {}
    ~PointNode() { Release(); }
    PointNode(const PointNode&) = delete;
    PointNode& operator=(const PointNode&) = delete;

    // Steps 1-3 (and 4 when allowed) of finding a node for a point; the point is not changed.
    NavNode* Find(const Vertex3& point, float width, float height, bool allowNearest) {
        Release();
        if ((m_node = m_ai.GetNodeNear(point, m_room, width, height)) != nullptr) {
            m_source = Source::kNear;
            return m_node;
        }
        Vertex3 target = point;
        if (Place(point, false)) {
            m_source = Source::kPlaced;
            return m_node;
        }
        if (m_heights[0] != 0.0f && ControlAI::SnapToFloorLevel(m_heights.data(), target) &&
            Place(target, true)) {
            m_source = Source::kPlacedSnapped;
            return m_node;
        }
        if (allowNearest && (m_node = m_ai.GetNearestNode(target, m_room)) != nullptr) {
            m_source = Source::kNearest;
            return m_node;
        }
        m_source = Source::kNone;
        return nullptr;
    }

    // Places a temporary node without searching for one that is there.
    NavNode* PlaceAt(const Vertex3& point) {
        Release();
        Vertex3 target = point;
        if (Place(point, false) ||
            (m_heights[0] != 0.0f && ControlAI::SnapToFloorLevel(m_heights.data(), target) &&
             Place(target, true))) {
            m_source = Source::kPlaced;
            return m_node;
        }
        return nullptr;
    }

    void Release() {
        if (m_temporary) {
            m_ai.DeleteNavNodes(m_room, m_position);
            m_temporary = false;
        }
        m_node = nullptr;
    }

    NavNode* Node() const { return m_node; }
    Source From() const { return m_source; }
    bool IsTemporary() const { return m_temporary; }
    const HeightBuffer& Heights() const { return m_heights; }

private:
    bool Place(const Vertex3& point, bool force) {
        if (!force) {
            m_heights.fill(0.0f);
        }
        m_node =
            m_ai.PlaceNavNode(m_room, m_position, point, force, force ? nullptr : m_heights.data());
        m_temporary = m_node != nullptr;
        return m_temporary;
    }

    ZelAI& m_ai;
    int32_t m_room;
    NavNode* m_node = nullptr;
    NavNodeIter m_position{};
    bool m_temporary = false;
    Source m_source = Source::kNone;
    HeightBuffer m_heights{};
};
