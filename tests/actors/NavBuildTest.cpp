// The nav net builders: the grid lattice over the floors, the edge builder's height grid and
// wall lines, chain straightening, octant links, and the portal nodes paired across portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavGrid.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "stream/BlockObject.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

using Meshes = std::vector<std::unique_ptr<TriMesh>>;

// The four walls of a square pillar from (x0, y0) to (x1, y1), facing out, `height` tall.
Meshes Pillar(float x0, float y0, float x1, float y1, float height) {
    const Vertex3 up(0, 0, height);
    const Vertex3 grey(0.5f, 0.5f, 0.5f);
    Meshes faces;
    faces.push_back(roomfix::Quad({x1, y0, 0}, {0, y1 - y0, 0}, up, -1, grey));
    faces.push_back(roomfix::Quad({x0, y1, 0}, {0, y0 - y1, 0}, up, -1, grey));
    faces.push_back(roomfix::Quad({x1, y1, 0}, {x0 - x1, 0, 0}, up, -1, grey));
    faces.push_back(roomfix::Quad({x0, y0, 0}, {x1 - x0, 0, 0}, up, -1, grey));
    return faces;
}

// A room file with its floor polygons, held by the one room of a single-room level.
struct BuiltRoom {
    std::unique_ptr<ZelRoom> geometry;
    std::unique_ptr<Room> room;

    // A room file made elsewhere, with more meshes added to its object list.
    explicit BuiltRoom(std::unique_ptr<ZelRoom> made, Meshes extra = {})
        : geometry(std::move(made)) {
        auto* objects = dynamic_cast<DrawableList*>(geometry->GetObjectList());
        for (auto& mesh : extra)
            objects->Append(std::move(mesh));
        Finish();
    }
    // Floors and walls; the portal quads become portals 1, 2, ...
    explicit BuiltRoom(Meshes meshes, Meshes portals = {}) {
        auto objects = std::make_unique<DrawableList>();
        for (auto& mesh : meshes)
            objects->Append(std::move(mesh));
        auto portalList = std::make_unique<DrawableList>();
        int id = 1;
        for (auto& quad : portals)
            portalList->Append(std::make_unique<Portal>(std::move(quad), id++));
        geometry = std::make_unique<ZelRoom>(
            std::move(objects), std::make_unique<LightList>(),
            std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
            std::make_unique<TextureList>(std::vector<std::string>{}), std::move(portalList),
            std::make_unique<LightmapList>(), nullptr);
        Finish();
    }
    static BuiltRoom Flat(float x0, float y0, float x1, float y1) {
        Meshes floor;
        floor.push_back(fixtures::MakeFloor(x0, y0, x1, y1, 0.0f));
        return BuiltRoom(std::move(floor));
    }

    NavNet& net() const { return room->GetNavNet(); }

private:
    void Finish() {
        geometry->BuildFloorPolygons(NavParameters{}.floorCos);
        room = std::make_unique<Room>(geometry.get(), 1);
        room->GetNavNet().SetSpacing(10.0f);
    }
};

// The first ordinary node within `tolerance` of p on every axis, or null.
const NavNode* NodeAt(const NavNet& net, const Vertex3& p, float tolerance = 1e-4f) {
    for (const NavNode* node : net.Nodes()) {
        const Vertex3 d = node->GetPosition() - p;
        if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance &&
            std::fabs(d.z) <= tolerance)
            return node;
    }
    return nullptr;
}

const NavLink* LinkBetween(const NavNode* a, const NavNode* b) {
    for (const NavLink* link = a->GetFirstLink(); link; link = link->NextAt(a)) {
        if (link->OtherEnd(a) == b)
            return link;
    }
    return nullptr;
}

// Links between the ordinary nodes, each once.
int CountLinks(const NavNet& net) {
    int ends = 0;
    for (const NavNode* node : net.Nodes())
        ends += node->CountLinks();
    return ends / 2;
}

// Whether p.z is one of the floor heights under p.
bool OnFloor(const ZelRoom& geometry, const Vertex3& p) {
    float heights[RoomFloors::kHeightBufferSize];
    geometry.GetFloorHeights(p, heights);
    for (int k = 1; k <= static_cast<int>(heights[0]); ++k) {
        if (std::fabs(heights[k] - p.z) < 1e-3f)
            return true;
    }
    return false;
}

// Whether the segment passes through the inside of the square in plan (sampled).
bool SegmentCrossesSquare(const Vertex3& a, const Vertex3& b, float x0, float y0, float x1,
                          float y1) {
    for (int n = 0; n <= 200; ++n) {
        const Vertex3 p = a + (b - a) * (static_cast<float>(n) / 200.0f);
        if (p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1)
            return true;
    }
    return false;
}

// Whether every ordinary node can be reached from the first one over links.
bool Connected(const NavNet& net) {
    if (net.Nodes().empty())
        return true;
    std::set<const NavNode*> seen{net.Nodes().front()};
    std::vector<const NavNode*> open{net.Nodes().front()};
    while (!open.empty()) {
        const NavNode* node = open.back();
        open.pop_back();
        for (const NavLink* link = node->GetFirstLink(); link; link = link->NextAt(node)) {
            const NavNode* other = link->OtherEnd(node);
            if (other && !other->IsPortal() && seen.insert(other).second)
                open.push_back(other);
        }
    }
    return seen.size() == net.Nodes().size();
}

class NavBuildTest : public testing::Test {
protected:
    // Nav parameters of the given node spacing (and grid shape), the others at their defaults.
    static NavParameters Spacing(float spacing, bool hexGrid = false) {
        NavParameters parameters;
        parameters.spacing = spacing;
        parameters.hexGrid = hexGrid;
        return parameters;
    }
};

// --- Grid builder ---------------------------------------------------------------------------

TEST_F(NavBuildTest, BoxRoomGetsARegularLatticeLinkedToItsNeighboursButNotThroughAPillar) {
    roomfix::BoxRoomPlan shape;
    shape.sizeX = shape.sizeY = 85.0f;  // lattice -40..40, clear of the walls at 42.5
    BuiltRoom built(roomfix::BoxRoom(shape), Pillar(-3, -3, 3, 3, 100));
    built.net().SetParameters(Spacing(10.0f));
    NavNet& net = built.net();
    net.BuildGridNodes();

    EXPECT_FLOAT_EQ(net.GetSpacing(), 10.0f);
    // 9 x 9 points; the one inside the pillar gets no link and is removed.
    EXPECT_EQ(net.Nodes().size(), 80u);
    EXPECT_EQ(NodeAt(net, {0, 0, 0}), nullptr);
    // Each point links its 8 neighbours (10 and 14.1 away; 20 is beyond 1.993 x spacing):
    // 144 straight and 128 diagonal links, less the 8 of the pillar's point.
    EXPECT_EQ(CountLinks(net), 264);
    for (const NavNode* node : net.Nodes()) {
        EXPECT_TRUE(OnFloor(*built.geometry, node->GetPosition()));
        EXPECT_EQ(std::fmod(node->GetPosition().x + 40.0f, 10.0f), 0.0f);
        for (const NavLink* l = node->GetFirstLink(); l; l = l->NextAt(node)) {
            EXPECT_LE(l->GetLength(), 19.93f);
            EXPECT_FALSE(SegmentCrossesSquare(l->GetFrom()->GetPosition(),
                                              l->GetTo()->GetPosition(), -3, -3, 3, 3))
                << node->GetPosition();
        }
    }
    const NavNode* corner = NodeAt(net, {-40, -40, 0});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->CountLinks(), 3);
    EXPECT_FLOAT_EQ(corner->GetCostWeight(), 4.0f);
    EXPECT_FLOAT_EQ(corner->GetValueWeight(), 7.0f);
}

TEST_F(NavBuildTest, NoLinkCrossesADropBetweenTwoFloors) {
    Meshes floors;
    floors.push_back(fixtures::MakeFloor(-45, -45, -5, 45, 0.0f));
    floors.push_back(fixtures::MakeFloor(-5, -45, 45, 45, -2.5f));
    BuiltRoom built(std::move(floors));
    built.net().SetParameters(Spacing(10.0f));
    NavNet& net = built.net();
    net.BuildGridNodes();

    int upper = 0, lower = 0;
    for (const NavNode* node : net.Nodes()) {
        EXPECT_TRUE(OnFloor(*built.geometry, node->GetPosition()));
        (node->GetPosition().z == 0.0f ? upper : lower) += 1;
        // Nodes 10 apart across the drop pass the height rule; the walk test refuses them.
        for (const NavLink* l = node->GetFirstLink(); l; l = l->NextAt(node))
            EXPECT_EQ(l->GetFrom()->GetPosition().z, l->GetTo()->GetPosition().z);
    }
    EXPECT_EQ(upper, 4 * 9);
    EXPECT_EQ(lower, 5 * 9);
}

TEST_F(NavBuildTest, HexGridShiftsEverySecondLatticeByHalfAStep) {
    Meshes floors;
    floors.push_back(fixtures::MakeFloor(-1, -1, 79, 79, 0.0f));
    BuiltRoom built(std::move(floors));
    built.net().SetParameters(Spacing(10.0f, true));
    built.net().BuildGridNodes();

    const float row = 17.32050808f;
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f},
                               {10.0f, row},
                               {5.0f, row / 2},
                               {15.0f, row * 1.5f},
                               {75.0f, row * 3.5f}}) {
        EXPECT_NE(NodeAt(built.net(), {x, y, 0}, 0.001f), nullptr) << x << ", " << y;
    }
    EXPECT_EQ(NodeAt(built.net(), {0, 10, 0}, 0.001f), nullptr);
    // An inner node links its six neighbours 10 away and the six 17.32 away (within 19.93).
    const NavNode* inner = NodeAt(built.net(), {40, 2 * row, 0}, 0.001f);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->CountLinks(), 12);
}

// --- Edge builder ---------------------------------------------------------------------------

// Cells of a 60 x 60 walled room at x = -31.5 + 1.5 i: a 3-wide character stands from x = -27
// (its box clears the wall at -30) to 27.
TEST_F(NavBuildTest, HeightGridFindsTheCellsAtEachEdgeDistance) {
    roomfix::BoxRoomPlan shape;
    shape.sizeX = shape.sizeY = 60.0f;
    BuiltRoom built(roomfix::BoxRoom(shape));
    const ZelRoom& geometry = *built.geometry;
    BBox box = geometry.Floors().Polygon(0).Bounds();
    const NavGrid grid(geometry, built.net(), 1.5f, 8, box, 3.0f, 2.0f);
    ASSERT_EQ(grid.Columns(), 42);
    ASSERT_EQ(grid.Rows(), 42);
    EXPECT_FLOAT_EQ(grid.CellX(0), -31.5f);

    const int middle = 21;  // x = y = 0
    const auto column = [](float x) { return static_cast<int>(std::lround((x + 31.5f) / 1.5f)); };
    struct Case {
        float x;
        int distance;
        bool edge;
    };
    const Case cases[] = {
        {-28.5f, 1, false},  // not standable: its own neighbours fail inside the square
        {-27.0f, 1, false},  // a neighbour is not standable
        {-25.5f, 1, true},   // neighbours stand, two cells out does not
        {-24.0f, 1, false},  // open floor all round
        {-7.5f, 14, false}, {-6.0f, 14, true}, {-4.5f, 14, false},
        {0.0f, 14, false},  {6.0f, 14, true},  {25.5f, 1, true},
    };
    for (const Case& c : cases) {
        const int i = column(c.x);
        EXPECT_EQ(grid.IsAtEdgeDistance(i, middle, 0.0f, c.distance), c.edge)
            << "x " << c.x << " d " << c.distance;
    }
    EXPECT_FALSE(grid.IsStandable(column(-28.5f), middle, 1));
    EXPECT_TRUE(grid.IsStandable(column(-27.0f), middle, 1));
    float height = 1.5f;
    EXPECT_TRUE(grid.FindLevel(middle, middle, height));
    EXPECT_EQ(height, 0.0f);
    height = 2.0f;  // the tolerance is strict
    EXPECT_FALSE(grid.FindLevel(middle, middle, height));
    EXPECT_FALSE(grid.FindLevel(-1, middle, height));
    EXPECT_FALSE(grid.FindLevel(middle, grid.Rows(), height));
}

TEST_F(NavBuildTest, FloorUnderALowPlatformHasNoHeadroom) {
    Meshes floors;
    floors.push_back(fixtures::MakeFloor(-20, -20, 20, 20, 0.0f));
    floors.push_back(fixtures::MakeFloor(-10, -10, 10, 10, 5.0f));
    BuiltRoom built(std::move(floors));
    BBox box = built.geometry->Floors().Polygon(0).Bounds();
    const NavGrid grid(*built.geometry, built.net(), 1.5f, 8, box, 3.0f, 2.0f);
    const int i = static_cast<int>(std::lround((0.0f - grid.CellX(0)) / 1.5f));
    ASSERT_EQ(grid.LevelCount(i, i), 2);
    for (int k = 1; k <= 2; ++k) {
        // Only the platform, with nothing over it, can be stood on.
        EXPECT_EQ(grid.IsStandable(i, i, k), grid.Height(i, i, k) == 5.0f) << k;
    }
}

TEST_F(NavBuildTest, EdgeBuilderLinesTheWallsAndTheOpenAreaAtTheirDistances) {
    roomfix::BoxRoomPlan shape;
    shape.sizeX = shape.sizeY = 60.0f;
    BuiltRoom built(roomfix::BoxRoom(shape));
    NavNet& net = built.net();
    net.BuildEdgeNodes();

    int wall = 0, open = 0;
    for (const NavNode* node : net.Nodes()) {
        const Vertex3& p = node->GetPosition();
        const float ring = std::max(std::fabs(p.x), std::fabs(p.y));
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GT(node->CountLinks(), 0) << p;
        if (node->GetCostWeight() == 45.0f) {
            EXPECT_FLOAT_EQ(ring, 6.0f) << p;
            ++open;
        } else {
            EXPECT_FLOAT_EQ(ring, 25.5f) << p;
            ++wall;
        }
    }
    EXPECT_GT(open, 0);
    // The straight runs along the walls were merged, but the corners stay.
    EXPECT_GT(wall, 0);
    EXPECT_LT(wall, 35);  // one side of the ring alone has 35 cells
    for (float c : {-25.5f, 25.5f}) {
        EXPECT_NE(NodeAt(net, {c, c, 0}), nullptr);
        EXPECT_NE(NodeAt(net, {c, -c, 0}), nullptr);
    }
    EXPECT_TRUE(Connected(net));
}

TEST_F(NavBuildTest, StandingNeedsAFloorAndRoomForTheBody) {
    roomfix::BoxRoomPlan shape;
    shape.sizeX = shape.sizeY = 60.0f;
    BuiltRoom built(roomfix::BoxRoom(shape), Pillar(-3, -3, 3, 3, 100));
    const NavNet& net = built.net();
    EXPECT_TRUE(net.IsStandable({10, 10, 0}, 3.0f));
    EXPECT_FALSE(net.IsStandable({4, 0, 0}, 3.0f));    // the box reaches into the pillar
    EXPECT_TRUE(net.IsStandable({4.6f, 0, 0}, 3.0f));  // it clears it
    EXPECT_FALSE(net.IsStandable({40, 0, 0}, 3.0f));   // outside every floor
    EXPECT_TRUE(net.IsStandable({10, 10, 50}, 3.0f));  // the plan test does not look at height
}

// --- Chains and octants ---------------------------------------------------------------------

// Nodes 0..6 along x, 10 apart, each linked to the next; node 4 stands `offset` off the line.
// A sharp bend also keeps its neighbours, which lie off the line from the bend onwards.
TEST_F(NavBuildTest, StraightChainsCollapseToOneLinkAndBendsStay) {
    struct Case {
        float offset;
        size_t nodesLeft;
    };
    for (const Case c : {Case{0.0f, 2}, Case{0.5f, 2}, Case{1.2f, 3}, Case{5.0f, 5}}) {
        BuiltRoom built = BuiltRoom::Flat(-10, -10, 80, 10);
        NavNet& net = built.net();
        std::vector<NavNode*> chain;
        for (int n = 0; n <= 6; ++n) {
            const Vertex3 at(10.0f * static_cast<float>(n), n == 4 ? c.offset : 0.0f, 0.0f);
            chain.push_back(net.AddNode(at, net.Nodes().end(), net.Nodes().end(), 0, 4, 7));
            if (n > 0)
                new NavLink(chain[n - 1], chain[n], 4, 7, false, 0);
        }
        for (int pass = 0; pass < 3; ++pass)
            net.SimplifyChains(0.99f);
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(net.Nodes().size(), c.nodesLeft);
        EXPECT_NE(NodeAt(net, {0, 0, 0}), nullptr);
        EXPECT_NE(NodeAt(net, {60, 0, 0}), nullptr);
        EXPECT_EQ(CountLinks(net), static_cast<int>(c.nodesLeft) - 1);
        if (c.nodesLeft > 2) {
            EXPECT_NE(NodeAt(net, {40, c.offset, 0}), nullptr);
        }
    }
}

// Three nodes less than 0.99 apart, linked in a ring: the walk from a node comes back to it.
// The chain ends before its start, so the merge neither links the start to itself nor deletes
// the link the walk takes next.
TEST_F(NavBuildTest, ChainThatLoopsBackToItsStartStopsBeforeIt) {
    BuiltRoom built = BuiltRoom::Flat(-10, -10, 10, 10);
    NavNet& net = built.net();
    const auto add = [&](float x, float y) {
        return net.AddNode({x, y, 0}, net.Nodes().end(), net.Nodes().end(), 0, 4, 7);
    };
    NavNode* b = add(0.4f, 0.6f);
    NavNode* a = add(0.8f, 0.0f);
    NavNode* r = add(0.0f, 0.0f);  // first in the list
    new NavLink(r, b, 4, 7, false, 0);
    new NavLink(a, b, 4, 7, false, 0);
    new NavLink(r, a, 4, 7, false, 0);  // r's first link leads to a
    for (int pass = 0; pass < 3; ++pass)
        net.SimplifyChains(0.99f);
    EXPECT_EQ(net.Nodes().size(), 2u);
    EXPECT_EQ(NodeAt(net, {0.8f, 0, 0}), nullptr);
    for (const NavNode* node : net.Nodes()) {
        for (const NavLink* l = node->GetFirstLink(); l; l = l->NextAt(node))
            EXPECT_NE(l->GetFrom(), l->GetTo());
    }
    EXPECT_NE(LinkBetween(r, b), nullptr);
}

TEST_F(NavBuildTest, MergedLinkRunsFromTheHigherEnd) {
    Meshes floors;
    floors.push_back(fixtures::MakeMesh({{-10, -10, 0}, {40, -10, 3}, {40, 10, 3}, {-10, 10, 0}},
                                        {{0, 1, 2}, {0, 2, 3}}));
    BuiltRoom built(std::move(floors));
    NavNet& net = built.net();
    NavNode* low = net.AddNode({0, 0, 0.6f}, net.Nodes().end(), net.Nodes().end(), 0, 4, 7);
    NavNode* mid = net.AddNode({10, 0, 1.2f}, net.Nodes().end(), net.Nodes().end(), 0, 2, 9);
    NavNode* high = net.AddNode({20, 0, 1.8f}, net.Nodes().end(), net.Nodes().end(), 0, 5, 3);
    new NavLink(low, mid, 1, 1, false, 0);
    new NavLink(mid, high, 1, 1, false, 0);
    net.MergeChain({low, mid, high});
    ASSERT_EQ(net.Nodes().size(), 2u);
    const NavLink* link = LinkBetween(low, high);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetFrom(), high);
    EXPECT_FLOAT_EQ(link->GetCost(), 4.0f);
    EXPECT_FLOAT_EQ(link->GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(link->GetLength(), Vertex3(20, 0, 1.2f).Length());
}

TEST(NavOctantTest, OctantsRunClockwiseFromPlusY) {
    const Vertex3 o(0, 0, 0);
    struct Case {
        Vertex3 b;
        int octant;
    };
    const Case cases[] = {
        {{0, 5, 0}, 0},  {{1, 1, 0}, 0},  {{2, 1, 0}, 1},   {{2, -1, 0}, 2},
        {{1, -1, 0}, 3}, {{0, -5, 0}, 3}, {{-1, -1, 0}, 4}, {{-2, -1, 0}, 5},
        {{-2, 1, 0}, 6}, {{-1, 1, 0}, 7}, {{-5, 0, 0}, 6},  {{0, 0, 9}, 0},
    };
    for (const Case& c : cases) {
        for (int k = -1; k <= 8; ++k)
            EXPECT_EQ(InOctant(o, c.b, k), k == c.octant) << c.b << " octant " << k;
    }
}

TEST_F(NavBuildTest, OctantLinksGoToTheNearestReachableNodeOnlyWhereBothSidesAreFree) {
    BuiltRoom built = BuiltRoom::Flat(-50, -50, 50, 50);
    NavNet& net = built.net();
    const auto add = [&](float x, float y) {
        return net.AddNode({x, y, 0}, net.Nodes().end(), net.Nodes().end(), 0, 4, 7);
    };
    NavNode* a = add(0, 0);
    NavNode* b = add(0, 10);
    NavNode* c = add(1, 20);
    NavNode* far = add(2, 40);
    new NavLink(a, b, 4, 7, false, 0);

    net.LinkOctant(a, 0);  // already served by b: no second link to c
    EXPECT_EQ(a->CountLinks(), 1);
    net.LinkOctant(a, 4);  // nothing lies there
    EXPECT_EQ(a->CountLinks(), 1);
    net.LinkOctant(c, 4);  // b is nearest; b's octant 0 is still free
    const NavLink* cb = LinkBetween(c, b);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->GetFrom(), c);  // equal heights: the node linked from
    net.LinkOctant(far, 4);       // c is nearest and its octant 0 is free
    EXPECT_NE(LinkBetween(far, c), nullptr);
    net.LinkOctant(b, 0);  // c serves it already
    EXPECT_EQ(b->CountLinks(), 2);
    EXPECT_FALSE(NavNet::OctantFree(*c, 0));
    EXPECT_TRUE(NavNet::OctantFree(*far, 0));
    EXPECT_TRUE(NavNet::OctantFree(*a, 4));
}

// --- Portal nodes ---------------------------------------------------------------------------

TEST_F(NavBuildTest, WallPortalPutsTheRoomNodeInsideAndThePortalNodeOutsideAtTheSill) {
    roomfix::BoxRoomPlan shape;
    shape.portals = {{1, roomfix::Wall::kMinusX}};
    BuiltRoom built(roomfix::BoxRoom(shape));
    built.net().SetParameters(Spacing(10.0f));
    PortalLink link(built.room.get(), 1, 2, 1, 0.0f, nullptr);
    NavNet& net = built.net();
    net.SetSpacing(net.SpacingFor(*built.geometry));

    PortalNavNode* portal = net.PlacePortalNodes(link, 4.0f, 7.0f, false);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(link.GetPortalNode(), portal);
    EXPECT_EQ(portal->GetPortalLink(), &link);
    EXPECT_EQ(portal->GetRoomID(), 1);
    EXPECT_EQ(portal->GetTwin(), nullptr);
    ASSERT_EQ(net.PortalNodes().size(), 1u);
    EXPECT_EQ(net.PortalNodes().front(), portal);
    EXPECT_NEAR(portal->GetPosition().x, -101.5f, 1e-4f);
    EXPECT_NEAR(portal->GetPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(portal->GetPosition().z, 0.0f, 1e-4f);

    ASSERT_EQ(portal->CountLinks(), 1);
    const NavLink* joint = portal->GetFirstLink();
    const NavNode* inside = joint->OtherEnd(portal);
    EXPECT_NEAR(inside->GetPosition().x, -98.5f, 1e-4f);
    EXPECT_EQ(inside->GetPosition().z, 0.0f);
    EXPECT_EQ(net.Nodes().front(), inside);
    EXPECT_FALSE(joint->IsVertical());
    EXPECT_EQ(joint->GetFrom(), inside);  // equal heights: from the room node
    EXPECT_FLOAT_EQ(joint->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(joint->GetCost(), 4.0f);

    // A second portal node of another link reuses the room node standing exactly there.
    PortalLink again(built.room.get(), 1, 3, 1, 0.0f, nullptr);
    PortalNavNode* second = net.PlacePortalNodes(again, 2.0f, 3.0f, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFirstLink()->OtherEnd(second), inside);
    EXPECT_FLOAT_EQ(second->GetFirstLink()->GetCost(), 2.0f);  // the given weights
    EXPECT_EQ(net.Nodes().size(), 1u);
}

// A doorway's room node at x -98.5 and a lattice point of spacing 7 at x -98 are too close to
// be linked and too far apart to be one node: one node must serve both places.
TEST_F(NavBuildTest, ADoorwayNodeAndANodeTooCloseToLinkWithItAreOne) {
    roomfix::BoxRoomPlan shape;
    shape.portals = {{1, roomfix::Wall::kMinusX}};
    const auto roomNodeOf = [](const PortalNavNode* portal) {
        return portal->GetFirstLink()->OtherEnd(portal);
    };
    {
        // Built from the floors: the doorway's node comes first and the lattice passes over it.
        BuiltRoom built(roomfix::BoxRoom(shape));
        NavNet& net = built.net();
        net.SetParameters(Spacing(7.0f));
        net.SetSpacing(net.SpacingFor(*built.geometry));
        PortalLink link(built.room.get(), 1, 2, 1, 0.0f, nullptr);
        PortalNavNode* portal = net.PlacePortalNodes(link, 4.0f, 7.0f, false);
        ASSERT_NE(portal, nullptr);
        net.BuildGridNodes();
        const NavNode* doorway = roomNodeOf(portal);
        EXPECT_NEAR(doorway->GetPosition().x, -98.5f, 1e-4f);
        EXPECT_EQ(NodeAt(net, {-98, 0, 0}), nullptr) << "no node beside the doorway's";
        const NavNode* next = NodeAt(net, {-91, 0, 0});
        ASSERT_NE(next, nullptr);
        EXPECT_NE(LinkBetween(doorway, next), nullptr);
        EXPECT_TRUE(Connected(net));
    }
    {
        // A net that holds a node 0.5 from the doorway's place: that node serves the doorway.
        BuiltRoom built(roomfix::BoxRoom(shape));
        NavNet& net = built.net();
        net.SetSpacing(7.0f);
        NavNode* beside =
            net.AddNode({-98, 0, 0}, net.Nodes().begin(), net.Nodes().end(), 7.0f, 4.0f, 7.0f);
        PortalLink link(built.room.get(), 1, 2, 1, 0.0f, nullptr);
        PortalNavNode* portal = net.PlacePortalNodes(link, 4.0f, 7.0f, false);
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(roomNodeOf(portal), beside);
        EXPECT_EQ(net.Nodes().size(), 1u);
    }
}

TEST_F(NavBuildTest, FloorHatchPutsTheNodesAboveAndBelowAndMarksTheLinkVertical) {
    Meshes floors;
    floors.push_back(fixtures::MakeFloor(-40, -40, 40, 40, 0.0f));
    Meshes portals;
    portals.push_back(roomfix::Quad({10, 10, 0}, {10, 0, 0}, {0, 10, 0}, -1, {1, 1, 1}));
    BuiltRoom built(std::move(floors), std::move(portals));
    PortalLink link(built.room.get(), 1, 2, 1, 0.0f, nullptr);
    built.net().SetSpacing(10.0f);
    PortalNavNode* portal = built.net().PlacePortalNodes(link, 4.0f, 7.0f, false);
    ASSERT_NE(portal, nullptr);
    EXPECT_NEAR(portal->GetPosition().z, -1.5f, 1e-5f);
    EXPECT_NEAR(portal->GetPosition().x, 15.0f, 1e-5f);
    const NavLink* joint = portal->GetFirstLink();
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->IsVertical());
    EXPECT_NEAR(joint->OtherEnd(portal)->GetPosition().z, 1.5f, 1e-5f);
    EXPECT_EQ(joint->GetFrom(), portal);  // the lower end first
}

TEST_F(NavBuildTest, EveryPortalNodeOfALevelIsPairedWithItsTwinAcrossThePortal) {
    testsupport::ScopedWorkDir dir("navbuild-pairs");
    roomfix::WriteThreeRoomLevel("three.lev", roomfix::BoxRoomPlan{});
    for (const bool adjust : {false, true}) {
        SCOPED_TRACE(adjust);
        std::ifstream in("three.lev", std::ios::binary);
        Level level(in, nullptr, "three.lev");
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            Room& room = *level.GetRoom(r);
            room.GetZelRoom()->BuildFloorPolygons(NavParameters{}.floorCos);
            room.GetNavNet().SetSpacing(room.GetNavNet().SpacingFor(*room.GetZelRoom()));
            for (int k = 1; k <= room.GetLinkCount(); ++k) {
                if (PortalLink* link = room.GetLink(k)) {
                    ASSERT_NE(room.GetNavNet().PlacePortalNodes(*link, 4, 7, adjust), nullptr);
                }
            }
        }
        int pairs = 0;
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            for (const NavNode* node : level.GetRoom(r)->GetNavNet().PortalNodes()) {
                const auto* portal = static_cast<const PortalNavNode*>(node);
                const PortalNavNode* twin = portal->GetTwin();
                ASSERT_NE(twin, nullptr);
                EXPECT_EQ(twin->GetTwin(), portal);
                EXPECT_EQ(twin->GetPortalLink(), portal->GetPortalLink()->GetFarLink());
                EXPECT_EQ(portal->GetTwinRoomID(), portal->GetPortalLink()->GetTargetRoomIndex());
                // Outside the opening, the portal node stands where the room node beyond it
                // does (1.5 past the opening), seen from this room.
                const Vertex3 beyond =
                    portal->GetPortalLink()->GetTransform().RigidInverse().TransformPoint(
                        portal->GetTwinNeighbour()->GetPosition());
                EXPECT_LT(beyond.Distance(portal->GetPosition()), 1e-3f);
                ++pairs;
            }
        }
        EXPECT_EQ(pairs, 4);
    }
}

TEST_F(NavBuildTest, LevelLoadPassBuildsEveryRoomOnItsFloors) {
    testsupport::ScopedWorkDir dir("navbuild-load");
    roomfix::WriteThreeRoomLevel("three.lev", roomfix::BoxRoomPlan{});
    for (const char* edge : {"0", "1"}) {
        SCOPED_TRACE(edge);
        const testsupport::ScopedEnv noDialogs{{"ZEL_NO_DIALOGS", "1"}};
        roomfix::WriteTextFile(
            "Preferences.ini",
            std::string("[AI]\nDLL=no_ai_here.so\n[Graphics]\nCreateNodes=1\nCreateTopLinks=1\n"
                        "[Nodes]\nNodeSpacing=20\nFloorAngle=30\nAdjPortalNodes=1\nEdgeNodes=") +
                edge + "\n");
        Game game;
        std::ifstream in("three.lev", std::ios::binary);
        Level level(in, &game, "three.lev");
        BuildLevelNavNets(level, game.Prefs(), game.NavLock());
        for (int r = 1; r <= level.GetRoomCount(); ++r) {
            const Room& room = *level.GetRoom(r);
            const NavNet& net = room.GetNavNet();
            EXPECT_GT(net.Nodes().size(), 4u) << r;
            for (const NavNode* node : net.Nodes()) {
                EXPECT_TRUE(OnFloor(*room.GetZelRoom(), node->GetPosition()))
                    << node->GetPosition();
                EXPECT_GT(node->CountLinks(), 0);
            }
            for (const NavNode* node : net.PortalNodes())
                EXPECT_NE(static_cast<const PortalNavNode*>(node)->GetTwin(), nullptr);
        }
        // The middle room's two portals are joined by a long link of a walkable length.
        const NavNet& middle = level.GetRoom(2)->GetNavNet();
        ASSERT_EQ(middle.PortalNodes().size(), 2u);
        const auto* p = static_cast<const PortalNavNode*>(middle.PortalNodes().front());
        ASSERT_NE(p->GetCrossLinks(), nullptr);
        EXPECT_LT(p->GetCrossLinks()->GetLength(), 400.0f);
    }
}

// A nav file stamped for its room file and preferences is read in place of building; one whose
// room file or nav preferences changed since it was written (stale), or whose data stops short
// (broken), is dropped and the net built as if there were none. An unstamped file, as the nav
// editor saves it, is read as before.
TEST_F(NavBuildTest, ShippedNavFileIsReadUnlessStaleOrBroken) {
    testsupport::ScopedWorkDir dir("navbuild-shipped");
    const testsupport::ScopedEnv noDialogs{{"ZEL_NO_DIALOGS", "1"}};
    const auto writePrefs = [](const char* spacing) {
        roomfix::WriteTextFile("Preferences.ini",
                               std::string("[AI]\nDLL=no_ai_here.so\n[Graphics]\nCreateNodes=1\n"
                                           "[Nodes]\nFloorAngle=30\nNodeSpacing=") +
                                   spacing + "\n");
    };
    using Positions = std::vector<std::array<float, 3>>;
    // Room 1's ordinary nodes after the level loader's nav pass.
    const auto loadRoomOne = []() {
        Game game;
        std::ifstream in("three.lev", std::ios::binary);
        Level level(in, &game, "three.lev");
        BuildLevelNavNets(level, game.Prefs(), game.NavLock());
        Positions positions;
        for (const NavNode* node : level.GetRoom(1)->GetNavNet().Nodes()) {
            const Vertex3& p = node->GetPosition();
            positions.push_back({p.x, p.y, p.z});
        }
        return positions;
    };
    // Two linked nodes that no builder places.
    const std::array<float, 3> marker{1.25f, 3.75f, 0.0f};
    const auto writeNode = [](std::ostream& out, const std::array<float, 3>& at, int links) {
        blockio::WriteHeader(out, NavNode::kBlockType, NavNet::kFileVersion);
        for (float v : at)
            blockio::WriteFloat(out, v);
        blockio::WriteFloat(out, NavNet::kCostWeight);
        blockio::WriteFloat(out, NavNet::kValueWeight);
        blockio::WriteInt32(out, links);
    };

    struct Case {
        const char* name;
        const char* spacing;  // at the load; the file is stamped with 20
        bool stamped;
        bool roomChanged;  // the room file is written anew after the nav file
        bool cutShort;
        bool read;
        bool tagAltered = false;  // the stamp's tag has one letter changed
    };
    const Case cases[] = {
        {"stamped for the room and preferences", "20", true, false, false, true},
        {"unstamped", "20", false, false, false, false},
        {"stamped under another tag", "20", true, false, false, false, true},
        {"stale: the room file changed", "20", true, true, false, false},
        {"stale: the node spacing changed", "25", true, false, false, false},
        {"broken: cut inside a link record", "20", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("room1.NDS");
        roomfix::WriteThreeRoomLevel("three.lev", roomfix::BoxRoomPlan{});
        writePrefs("20");
        uint64_t stamp = 0;
        {
            Game game;
            std::ifstream in("three.lev", std::ios::binary);
            Level level(in, &game, "three.lev");
            stamp = NavNet::BuildStamp(*level.GetRoom(1)->GetZelRoom(), game.Prefs());
        }
        std::ostringstream file(std::ios::binary);
        blockio::WriteInt32(file, 2);
        writeNode(file, {11.25f, 3.75f, 0.0f}, 0);
        writeNode(file, marker, 1);
        blockio::WriteFloat(file, 11.25f);
        blockio::WriteFloat(file, 3.75f);
        blockio::WriteFloat(file, 0.0f);
        blockio::WriteFloat(file, NavNet::kCostWeight);
        blockio::WriteFloat(file, NavNet::kValueWeight);
        if (c.stamped)
            NavNet::WriteStamp(file, stamp);
        std::string bytes = file.str();
        if (c.cutShort)
            bytes.resize(bytes.size() - 12 - 8);
        if (c.tagAltered)
            bytes[bytes.size() - 12] = 'X';
        roomfix::WriteTextFile("room1.NDS", bytes);
        if (c.roomChanged) {
            roomfix::BoxRoomPlan wider;
            wider.sizeX = 240.0f;
            roomfix::WriteThreeRoomLevel("three.lev", wider);
        }
        writePrefs(c.spacing);

        const Positions loaded = loadRoomOne();
        const bool hasMarker = std::find(loaded.begin(), loaded.end(), marker) != loaded.end();
        EXPECT_EQ(hasMarker, c.read);
        if (!c.read) {
            std::filesystem::remove("room1.NDS");
            EXPECT_EQ(loaded, loadRoomOne()) << "the net is the one built without a nav file";
        }
    }
}

}  // namespace
