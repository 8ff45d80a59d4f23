#pragma once
// Nav nets for the AI library's tests, built from the real nav records into a FakeGameHost's room
// lists: lines, grids, rooms joined by portals, and a floor model that answers PlaceNavNode and
// DeleteNavNodes as the game does.
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/frame/NPCMap.h"
#include "core/NavNode.h"
#include "core/Vertex3.h"
#include "tests/ai/FakeGameHost.h"
#include "tests/support/NpcBuilder.h"

// The AI tests make their NPC records with the shared builder.
using testsupport::NpcBuilder;

class NavNet {
public:
    explicit NavNet(FakeGameHost& host) : m_host(host) {}
    ~NavNet();
    NavNet(const NavNet&) = delete;
    NavNet& operator=(const NavNet&) = delete;

    NavNode* AddNode(int32_t room, const Vertex3& position);
    PortalNavNode* AddPortal(int32_t room, const Vertex3& position);
    // An ordinary link (cost 1); length 0 stands for the distance.
    NavLink* Link(NavNode* a, NavNode* b, float length = 0.0f);
    // A long link between two portal nodes of one room.
    NavLink* CrossLink(PortalNavNode* a, PortalNavNode* b, float length = 0.0f);
    static void Pair(PortalNavNode* a, PortalNavNode* b);

    // Nodes along x from (0,0,0), spacing apart, each linked to the next.
    std::vector<NavNode*> Line(int32_t room, int count, float spacing);
    // Nodes a, b, c, d linked a-b, b-d, a-c and c-d: two routes from a to d.
    struct TwoRoutes {
        NavNode* a;
        NavNode* b;
        NavNode* c;
        NavNode* d;
        NavLink* ab;
    };
    TwoRoutes Square(int32_t room, const Vertex3& a, const Vertex3& b, const Vertex3& c,
                     const Vertex3& d);
    // A width x height grid at z 0 linked to its 4 neighbours (8 with diagonals); cell (x, y) is
    // element y * width + x. Cells for which wall(x, y) is true get no node (null).
    template <class Wall>
    std::vector<NavNode*> Grid(int32_t room, int width, int height, float spacing, bool diagonals,
                               Wall wall);
    std::vector<NavNode*> Grid(int32_t room, int width, int height, float spacing,
                               bool diagonals = false) {
        return Grid(room, width, height, spacing, diagonals, [](int, int) { return false; });
    }

    // Rooms first..first+count-1 in a row along x, each 100 wide with a line of plain nodes; room
    // r and r+1 share an opening at x = 100 r. Element r - first of the result lists room r's
    // portal node towards the next room (null in the last) and towards the previous one.
    struct Chain {
        std::vector<std::vector<NavNode*>> nodes;
        std::vector<PortalNavNode*> forward;
        std::vector<PortalNavNode*> back;
    };
    Chain RoomChain(int32_t first, int count, int nodesPerRoom = 3);

    // Every scratch record of every node is at rest.
    bool AllAtRest() const;

    // Floor model: PlaceNavNode finds the heights of the floors under a point (a floor is a
    // height over the whole room), places a node on one of them (or anywhere with force), links it
    // to every plain node of the room within linkRadius and gives null when it links to none.
    void UseFloorModel(std::vector<float> floorHeights, float linkRadius);
    int PlacedCount() const { return m_placed; }
    int DeleteRequests() const { return m_deleteRequests; }
    // Placed nodes not yet handed to DeleteNavNodes.
    int Outstanding() const { return static_cast<int>(m_temporary.size()); }

private:
    NavNode* Place(int32_t room, NavNodeIter& position, const Vertex3& point, bool force,
                   float* heights);
    void Delete(int32_t room, NavNodeIter& position);

    FakeGameHost& m_host;
    std::vector<std::unique_ptr<NavNode>> m_nodes;
    std::vector<float> m_floors;
    float m_linkRadius = 0.0f;
    int m_placed = 0;
    int m_deleteRequests = 0;
    std::vector<NavNode*> m_temporary;
};

template <class Wall>
std::vector<NavNode*> NavNet::Grid(int32_t room, int width, int height, float spacing,
                                   bool diagonals, Wall wall) {
    std::vector<NavNode*> cells(static_cast<size_t>(width * height), nullptr);
    auto at = [&](int x, int y) -> NavNode*& { return cells[static_cast<size_t>(y * width + x)]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!wall(x, y)) {
                at(x, y) = AddNode(room, Vertex3(static_cast<float>(x) * spacing,
                                                 static_cast<float>(y) * spacing, 0.0f));
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            NavNode* here = at(x, y);
            if (here == nullptr) {
                continue;
            }
            if (x + 1 < width && at(x + 1, y)) {
                Link(here, at(x + 1, y));
            }
            if (y + 1 < height && at(x, y + 1)) {
                Link(here, at(x, y + 1));
            }
            if (diagonals && y + 1 < height) {
                if (x + 1 < width && at(x + 1, y + 1)) {
                    Link(here, at(x + 1, y + 1));
                }
                if (x > 0 && at(x - 1, y + 1)) {
                    Link(here, at(x - 1, y + 1));
                }
            }
        }
    }
    return cells;
}
