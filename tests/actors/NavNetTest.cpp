// Placement and linking rules of a room's nav net, its markers and its long links.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "nav/NavNet.h"
#include "nav/PathSearch.h"
#include "tests/actors/NavNetFixtures.h"
#include "tests/support/NavNeighbourChecks.h"

using navfix::FixtureRoom;
using navfix::FlatRoom;
using navfix::LinksBetween;

namespace {

NavNode* Add(NavNet& net, const Vertex3& at) {
    return net.AddNode(at, net.Nodes().begin(), net.Nodes().end(), net.GetSpacing(),
                       NavNet::kCostWeight, NavNet::kValueWeight);
}

}  // namespace

TEST(NavNet, SpacingFollowsTheRoomSizeBetweenItsLimits) {
    struct Case {
        float sizeX, sizeY, nodeSpacing, expected;
    };
    const Case cases[] = {
        {40, 100, 50, 12.5f},
        {30, 30, 50, 7.0f},
        {200, 200, 10, 10.0f},
    };
    for (const Case& c : cases) {
        FixtureRoom room = FlatRoom(0, 0, c.sizeX, c.sizeY);
        NavParameters parameters;
        parameters.spacing = c.nodeSpacing;
        room.net().SetParameters(parameters);
        EXPECT_FLOAT_EQ(room.net().SpacingFor(*room.geometry), c.expected)
            << c.sizeX << " x " << c.sizeY;
    }
}

TEST(NavNet, NavFileNameReplacesTheExtension) {
    EXPECT_EQ(NavNet::NavFileName("maps/room1.zel"), "maps/room1.NDS");
}

TEST(NavNet, CanLinkNeedsFloorOpenAirAndNoOpening) {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(fixtures::MakeFloor(0, 0, 100, 40, 0));
    meshes.push_back(navfix::WallAtX(50, 20, 40, 20));  // the upper half of y is walled at x 50
    std::vector<std::unique_ptr<TriMesh>> portals;
    portals.push_back(roomfix::Quad({70, 0, 0}, {0, 20, 0}, {0, 0, 10}, -1, {1, 1, 1}));
    FixtureRoom room(std::move(meshes), std::move(portals));
    const NavNet& net = room.net();
    struct Case {
        Vertex3 a, b;
        bool expected;
        const char* what;
    };
    const Case cases[] = {
        {{10, 10, 0}, {40, 10, 0}, true, "open floor"},
        {{40, 30, 0}, {60, 30, 0}, false, "through the wall"},
        {{60, 10, 0}, {80, 10, 0}, false, "through the opening"},
        {{10, 10, 0}, {10.6f, 10, 0}, false, "ends too close"},
        {{90, 10, 0}, {110, 10, 0}, false, "off the floor"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net.CanLink(c.a, c.b), c.expected) << c.what;
}

TEST(NavNet, AddNodeReusesANodeWithinAnEighthOfAUnit) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    NavNode* first = Add(net, {10, 10, 0});
    EXPECT_EQ(Add(net, {10.1f, 10, 0}), first);
    NavNode* second = Add(net, {10.2f, 10, 0});
    EXPECT_NE(second, first);
    EXPECT_EQ(net.Nodes().size(), 2u);
    EXPECT_EQ(net.Nodes().front(), second);
    // An unlinked node is kept by AddNode: 0.2 apart is too close to link.
    EXPECT_EQ(LinksBetween(first, second), 0);
}

TEST(NavNet, PlaceNodeNeedsTheFloorHeightAndALink) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    NavNodeIter position = net.Nodes().begin();

    EXPECT_EQ(net.PlaceNodes(position, {20, 20, 0}, false), nullptr) << "nothing to link to";
    EXPECT_TRUE(position == net.Nodes().end());
    NavNode* anchor = Add(net, {20, 20, 0});

    EXPECT_EQ(net.PlaceNodes(position, {30, 20, 0.00002f}, false), nullptr) << "above the floor";
    EXPECT_TRUE(position == net.Nodes().end());
    EXPECT_EQ(net.Nodes().size(), 1u);

    NavNode* placed = net.PlaceNodes(position, {30, 20, 0}, false);
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(position == net.Nodes().begin());
    EXPECT_EQ(*position, placed);
    EXPECT_EQ(LinksBetween(anchor, placed), 1);
    const NavLink* link = placed->GetFirstLink();
    EXPECT_FLOAT_EQ(link->GetLength(), 10.0f);
    EXPECT_EQ(link->GetCost(), NavNet::kCostWeight);
    EXPECT_EQ(link->GetValue(), NavNet::kValueWeight);

    // Force skips the floor test and still fills the caller's buffer.
    float heights[51] = {};
    NavNode* forced = net.PlaceNode(position, {20, 30, 0.5f}, true, 4.0f, 7.0f, heights);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(heights[0], 1.0f);
    EXPECT_EQ(heights[1], 0.0f);
}

TEST(NavNet, LinkNodeReachSlopeAndDirection) {
    // A ramp rising 2.9 over 20 units in x, then a flat top.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(fixtures::MakeMesh({{0, 0, 0}, {20, 0, 2.9f}, {20, 20, 2.9f}, {0, 20, 0}},
                                        {{0, 1, 2}, {0, 2, 3}}));
    FixtureRoom room(std::move(meshes));
    NavNet& net = room.net();
    net.SetSpacing(12.0f);  // reach 23.9
    NavNode* low = Add(net, {0.5f, 10, 0.0725f});
    NavNode* high = Add(net, {19.5f, 10, 2.8275f});
    ASSERT_EQ(LinksBetween(low, high), 1) << "2.9 of height passes at any distance";
    EXPECT_EQ(high->GetFirstLink()->GetFrom(), low) << "the lower end comes first";

    // Out of reach: 1.993 x spacing.
    FixtureRoom flat = FlatRoom(0, 0, 100, 100);
    NavNode* a = Add(flat.net(), {10, 10, 0});
    NavNode* b = Add(flat.net(), {10 + 19.94f, 10, 0});
    NavNode* c = Add(flat.net(), {10, 10 + 19.9f, 0});
    EXPECT_EQ(LinksBetween(a, b), 0);
    EXPECT_EQ(LinksBetween(a, c), 1);
}

TEST(NavNet, SteepStepsAreNotLinked) {
    // Whatever the floors say, 3.5 up over 4 across is too steep with FloorAngle 30.
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    NavNode* low = new NavNode({10, 10, 0}, 4, 7);
    NavNode* high = new NavNode({14, 10, 3.5f}, 4, 7);
    net.Nodes().push_back(low);
    net.LinkNode(high, net.Nodes().begin(), net.Nodes().end(), 10.0f);
    EXPECT_EQ(high->GetFirstLink(), nullptr);
    delete high;
}

TEST(NavNet, PortalNodesAreNeverLinkedByLinkNode) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    auto* portal = new PortalNavNode({10, 10, 0}, 4, 7, nullptr, 1);
    net.PortalNodes().push_back(portal);
    net.Nodes().push_back(portal);  // even when listed among the ordinary nodes
    NavNode* node = Add(net, {15, 10, 0});
    net.Nodes().remove(portal);
    EXPECT_EQ(node->GetFirstLink(), nullptr);
}

TEST(NavNet, EraseNodeTakesItsLinksAndOnlyOnce) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    NavNode* a = Add(net, {10, 10, 0});
    Add(net, {20, 10, 0});
    NavNodeIter position = net.Nodes().begin();  // the node at 20
    const NavNodeIter handedOut = position;
    net.EraseNode(position);
    EXPECT_TRUE(position == net.Nodes().end());
    EXPECT_EQ(a->GetFirstLink(), nullptr);
    net.EraseNode(position);  // nothing at the end
    EXPECT_EQ(net.Nodes().size(), 1u);
    EXPECT_FALSE(net.EraseIfListed(handedOut)) << "an erased position is not erased twice";
    EXPECT_TRUE(net.EraseIfListed(net.Nodes().begin()));
    EXPECT_TRUE(net.Nodes().empty());
}

TEST(NavNet, FindNearestNodeIsTheFirstOfEqualsWithinItsLimit) {
    FixtureRoom room = FlatRoom(-20000, -20000, 20000, 20000);
    NavNet& net = room.net();
    EXPECT_EQ(net.FindNearestNode({0, 0, 0}), nullptr);
    auto* left = new NavNode({-5, 0, 0}, 4, 7);
    auto* right = new NavNode({5, 0, 0}, 4, 7);
    net.Nodes().push_back(left);
    net.Nodes().push_back(right);
    EXPECT_EQ(net.FindNearestNode({0, 0, 0}), left);
    EXPECT_EQ(net.FindNearestNode({4, 0, 0}), right);
    EXPECT_EQ(net.FindNearestNode({10004, 0, 0}), right);
    EXPECT_EQ(net.FindNearestNode({10005, 0, 0}), nullptr) << "1e4 away is too far";
}

TEST(NavNet, MarkersShowNodesAndEachLinkOnce) {
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    Add(net, {10, 10, 0});
    Add(net, {20, 10, 0});
    Add(net, {15, 18, 0});  // three nodes, three links
    net.BuildMarkers();
    EXPECT_EQ(room.room->Markers().Count(), 6);
    net.RebuildMarkers();
    EXPECT_EQ(room.room->Markers().Count(), 6);
}

TEST(NavNet, LongLinksJoinPortalNodesWithTheirPathLength) {
    // Two portal nodes at the ends of a row of room nodes 10 apart.
    FixtureRoom room = FlatRoom(0, 0, 100, 100);
    NavNet& net = room.net();
    NavNode* first = Add(net, {10, 50, 0});
    Add(net, {20, 50, 0});
    NavNode* last = Add(net, {30, 50, 0});
    auto* p = new PortalNavNode({5, 50, 0}, 4, 7, nullptr, 1);
    auto* q = new PortalNavNode({35, 50, 0}, 4, 7, nullptr, 1);
    net.PortalNodes().push_back(p);
    net.PortalNodes().push_back(q);
    new NavLink(first, p, 4, 7, false, 0);
    new NavLink(last, q, 4, 7, false, 0);
    auto* lonely = new PortalNavNode({90, 90, 0}, 4, 7, nullptr, 1);
    net.PortalNodes().push_back(lonely);

    PathSearch search;
    net.LinkPortalNodes(search);

    const NavLink* pq = p->GetCrossLinks();
    ASSERT_NE(pq, nullptr);
    // p's long links: to q and to the lonely node, each once.
    int count = 0;
    for (const NavLink* link = pq; link; link = link->NextAt(p))
        ++count;
    EXPECT_EQ(count, 2);
    for (const NavLink* link = pq; link; link = link->NextAt(p)) {
        EXPECT_TRUE(link->IsLong());
        EXPECT_EQ(link->GetCost(), NavNet::kLongLinkCost);
        EXPECT_EQ(link->GetValue(), NavNet::kLongLinkValue);
        if (link->OtherEnd(p) == q)
            EXPECT_FLOAT_EQ(link->GetLength(), 25.0f) << "from p's room node to q";
        else
            EXPECT_EQ(link->GetLength(), PathSearch::kNoPath);
    }
    EXPECT_EQ(p->GetFirstLink()->OtherEnd(p), first) << "ordinary chains untouched";
}

// The net's edits (linking placed nodes, erasing nodes, long links between portal nodes) and
// reading its file keep every node's neighbour array in step with its chain; searches over the
// edited net, over a net built without the erased nodes and over the edited net read back from
// its file give the same lengths.
TEST(NavNet, EditedAndReadBackNetsSearchAlike) {
    FixtureRoom edited = FlatRoom(0, 0, 100, 100);
    FixtureRoom direct = FlatRoom(0, 0, 100, 100);
    // A 5 x 5 lattice 10 apart from (10, 10): links of 10 and 14.1, none of 20. The middle
    // column's three inner cells are placed and erased again in one net, never placed in the
    // other.
    auto inHole = [](const Vertex3& at) { return at.x == 30.0f && at.y > 10.0f && at.y < 50.0f; };
    std::vector<Vertex3> kept;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Vertex3 at(10.0f + 10.0f * static_cast<float>(x),
                             10.0f + 10.0f * static_cast<float>(y), 0.0f);
            Add(edited.net(), at);
            if (!inHole(at)) {
                Add(direct.net(), at);
                kept.push_back(at);
            }
        }
    }
    NavNodeIter requested = edited.net().FindNearestNodeIter({30, 30, 0});
    ASSERT_TRUE(edited.net().EraseIfListed(requested));  // as the AI asks
    for (const Vertex3 at : {Vertex3(30, 20, 0), Vertex3(30, 40, 0)}) {
        NavNodeIter position = edited.net().FindNearestNodeIter(at);
        edited.net().EraseNode(position);
    }
    ASSERT_EQ(edited.net().Nodes().size(), kept.size());

    // Portal nodes beyond two corners, joined by a long link.
    auto* p = new PortalNavNode({5, 10, 0}, 4, 7, nullptr, 1);
    auto* q = new PortalNavNode({55, 50, 0}, 4, 7, nullptr, 1);
    edited.net().PortalNodes().push_back(p);
    edited.net().PortalNodes().push_back(q);
    new NavLink(edited.net().FindNearestNode({10, 10, 0}), p, 4, 7, false, 0);
    new NavLink(edited.net().FindNearestNode({50, 50, 0}), q, 4, 7, false, 0);
    PathSearch search;
    edited.net().LinkPortalNodes(search);
    ASSERT_NE(p->GetCrossLinks(), nullptr);

    std::stringstream file;
    edited.net().Write(file);
    FixtureRoom readBack = FlatRoom(0, 0, 100, 100);
    readBack.net().Read(file, "edited");

    for (FixtureRoom* room : {&edited, &direct, &readBack}) {
        for (const NavNode* node : room->net().Nodes())
            EXPECT_EQ(navcheck::NeighboursAgainstChain(*node), "") << node->GetPosition();
    }
    EXPECT_EQ(navcheck::NeighboursAgainstChain(*p), "");
    EXPECT_EQ(p->GetNeighbours().size(), 1u) << "long links stay off the array";

    auto length = [&](FixtureRoom& room, const Vertex3& from, const Vertex3& to) {
        return search.FindLength(room.net().FindNearestNode(from), room.net().FindNearestNode(to));
    };
    // Round the hole: up two diagonals and down two.
    EXPECT_FLOAT_EQ(length(edited, {10, 30, 0}, {50, 30, 0}), 40.0f * std::sqrt(2.0f));
    for (const Vertex3& from : {Vertex3(10, 30, 0), Vertex3(20, 20, 0)}) {
        for (const Vertex3& to : kept) {
            const float expected = length(direct, from, to);
            EXPECT_FLOAT_EQ(length(edited, from, to), expected) << from << " to " << to;
            EXPECT_FLOAT_EQ(length(readBack, from, to), expected) << from << " to " << to;
        }
    }
}

// Nodes and links read from a file, a node placed and linked among them, and the long links of
// portal nodes go one by one as the editor erases them, or with the net: each once, whichever
// way it was made (the sanitizer build finds a second or a wrong free).
TEST(NavNet, NodesReadFromAFileGoOneByOneOrWithTheNet) {
    FixtureRoom source = FlatRoom(0, 0, 100, 100);
    for (int x = 0; x < 4; ++x)
        Add(source.net(), {10.0f + 10.0f * static_cast<float>(x), 10, 0});
    std::stringstream file;
    source.net().Write(file);
    for (const bool eraseEvery : {false, true}) {
        FixtureRoom room = FlatRoom(0, 0, 100, 100);
        file.clear();
        file.seekg(0);
        room.net().Read(file, "row");
        ASSERT_EQ(room.net().Nodes().size(), 4u);
        NavNode* placed = Add(room.net(), {25, 18, 0});
        ASSERT_GE(placed->CountLinks(), 2);
        auto* p = new PortalNavNode({5, 10, 0}, 4, 7, nullptr, 1);
        auto* q = new PortalNavNode({45, 10, 0}, 4, 7, nullptr, 1);
        room.net().PortalNodes().push_back(p);
        room.net().PortalNodes().push_back(q);
        new NavLink(room.net().FindNearestNode({10, 10, 0}), p, 4, 7, false, 0);
        new NavLink(room.net().FindNearestNode({40, 10, 0}), q, 4, 7, false, 0);
        PathSearch search;
        room.net().LinkPortalNodes(search);
        ASSERT_NE(p->GetCrossLinks(), nullptr);

        ASSERT_TRUE(room.net().EraseIfListed(room.net().FindNearestNodeIter({20, 10, 0})));
        EXPECT_EQ(navcheck::NeighboursAgainstChain(*placed), "");
        EXPECT_LT(search.FindLength(p, q), NavNet::kNoPath) << "past the erased node";
        if (!eraseEvery)
            continue;
        while (!room.net().Nodes().empty()) {
            NavNodeIter first = room.net().Nodes().begin();
            room.net().EraseNode(first);
        }
        EXPECT_EQ(p->GetFirstLink(), nullptr);
        EXPECT_NE(p->GetCrossLinks(), nullptr) << "the long link stays with its portal nodes";
    }
}
