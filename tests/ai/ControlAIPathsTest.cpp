// Control AI's path helpers and move commands on the fixture nets, with temporary nodes placed
// by the floor model.
#include <gtest/gtest.h>

#include "ai/frame/ControlAI.h"
#include "core/CAICommands.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

// The fixture ties a Control AI on the fake host to a nav net that can place temporary nodes, so a
// test can lay out nodes and NPCs, call one path helper directly and compare the exact vertices.
// Whatever a helper borrows from the net has to be handed back, which is why many tests end by
// checking that nothing is outstanding.
class PathsTest : public ::testing::Test {
protected:
    PathsTest() { net.UseFloorModel({0.0f}, 10.0f); }

    ControlAI& Control() { return bound.Control(); }
    // The returned pointer does not own the NPC, which lives in the NPC map. Tests use it to set
    // up state before a call and to read the results afterwards.
    NPCPlayer* NPC(int32_t id, uint8_t team, const Vertex3& loc, int32_t room = 1) {
        return &NpcBuilder(id).Team(team).Room(room).At(loc).AddTo(bound.ai->GetNPCMap());
    }
    // The stored path is a bare array whose length is kept only in m_iNumSteps. Copying it into a
    // vector makes whole paths comparable and keeps the values when a later call replaces the
    // path.
    static std::vector<Vertex3> PathOf(const NPCPlayer& npc) {
        return std::vector<Vertex3>(npc.m_pvxPath3D.get(), npc.m_pvxPath3D.get() + npc.m_iNumSteps);
    }
    // A random state whose next draw over 0..range gives the value.
    static uint16_t StateDrawing(int range, int value) {
        // The counter is wider than the state on purpose: a 16-bit counter would wrap from 0xffff
        // to 0 and the loop would not end.
        for (uint32_t s = 1; s <= 0xffff; ++s) {
            uint16_t state = static_cast<uint16_t>(s);
            // The draw works on a copy because Random advances the state it is given. The value
            // returned is the state before the draw, so the code under test makes the same draw
            // again.
            if (ZelAI::Random(range, state) == value) {
                return static_cast<uint16_t>(s);
            }
        }
        ADD_FAILURE() << "no state draws " << value;
        return 0;
    }

    BoundAI bound;
    ScopedTrace trace;
    // The net is built on bound.host, so bound has to be declared above it. Members are destroyed
    // in reverse order, so the net also goes before the host it refers to.
    NavNet net{bound.host};
};

// The caller owns the array, and its length is not stored anywhere, so each use has to pass a
// matching count alongside.
std::unique_ptr<Vertex3[]> MakePath(std::initializer_list<Vertex3> vertices) {
    auto path = std::make_unique<Vertex3[]>(vertices.size());
    std::copy(vertices.begin(), vertices.end(), path.get());
    return path;
}

}  // namespace

TEST(ControlAISnap, SnapsToTheNearestFloorHeight) {
    const struct {
        // The first element is the number of floors and the heights follow: {2, 3, 12} means two
        // floors, at 3 and 12. From z = 10 they are 7 and 2 away, so the point goes to 12.
        std::vector<float> buffer;
        float z;
        bool snapped;
        float expected;
    } cases[] = {
        {{0}, 10, false, 10},
        {{2, 3, 12}, 10, true, 12},
        {{2, 8, 12}, 10, true, 8},  // equal distance: the first stays
        {{1, -4}, 10, true, -4},
    };
    for (const auto& c : cases) {
        std::vector<float> buffer = c.buffer;
        // The zeros added here lie beyond the count and must not be taken for floors. With {1, -4}
        // and z = 10 a false floor at 0 would be nearer (10 against 14) and would win.
        buffer.resize(51, 0.0f);
        Vertex3 point{1, 2, c.z};
        EXPECT_EQ(ControlAI::SnapToFloorLevel(buffer.data(), point), c.snapped);
        EXPECT_EQ(point, Vertex3(1, 2, c.expected));
    }
}

// The run is measured from where the NPC stands, not from the first vertex. From (0,0,0) the
// vertices at x = 1 and 2 lie on the way to x = 3, which itself stays because the path turns
// there. The count goes in as 4 and comes back as 2.
TEST_F(PathsTest, StraightenPathDropsVerticesOnAStraightRun) {
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    int32_t count = 4;
    auto path = Control().StraightenPath(
        *npc, MakePath({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}}), count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(path[0], Vertex3(3, 0, 0));
    EXPECT_EQ(path[1], Vertex3(3, 1, 0));

    count = 1;
    path = Control().StraightenPath(*npc, MakePath({{9, 9, 9}}), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], Vertex3(9, 9, 9));
}

// The whole path is shifted in place by the gap between its last vertex and the destination. Here
// that is (5,5,0) - (2,0,0) = (3,5,0), so the first vertex moves from (1,0,0) to (4,5,0) and the
// shape is kept.
TEST_F(PathsTest, FudgePathEndsAtTheDestination) {
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    npc->m_vxDest = {5, 5, 0};
    auto path = MakePath({{1, 0, 0}, {2, 0, 0}});
    Control().FudgePath(*npc, path.get(), 2);
    EXPECT_EQ(path[0], Vertex3(4, 5, 0));
    EXPECT_EQ(path[1], Vertex3(5, 5, 0));
}

TEST_F(PathsTest, NPCPathFromNodesAndFromPlacedNodes) {
    net.Line(1, 5, 10.0f);
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});

    npc->m_vxDest = {40, 0, 0};
    Control().GetNPCPath(*npc, true);
    // The node the NPC already stands on is left out, so five nodes give four steps.
    EXPECT_EQ(PathOf(*npc), (std::vector<Vertex3>{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}));
    EXPECT_EQ(npc->m_vxLastLoc, kNoPosition);
    EXPECT_EQ(net.PlacedCount(), 0);

    // At the destination, or with no destination, the stored path stays.
    for (const Vertex3& dest : {Vertex3{0, 0, 0}, kNoPosition}) {
        npc->m_vxDest = dest;
        Control().GetNPCPath(*npc, true);
        EXPECT_EQ(npc->m_iNumSteps, 4);
    }

    // Start and end on one node: a one-vertex path to the exact destination.
    npc->m_vxDest = {0.2f, 0, 0};
    Control().GetNPCPath(*npc, true);
    EXPECT_EQ(PathOf(*npc), (std::vector<Vertex3>{{0.2f, 0, 0}}));

    // Points between nodes get temporary nodes, all handed back.
    npc->m_vxLoc = {5, 0, 0};
    npc->m_vxDest = {35, 0, 0};
    Control().GetNPCPath(*npc, false);
    EXPECT_EQ(PathOf(*npc).back(), Vertex3(35, 0, 0));
    // One node is placed for the start at x = 5 and one for the end at x = 35. The count is of
    // placements so far and stays at 2 after both have been handed back.
    EXPECT_EQ(net.PlacedCount(), 2);
    EXPECT_EQ(net.Outstanding(), 0);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(PathsTest, BlockedNPCGetsAPathWithoutTheLinkItWasBlockedOn) {
    // Square: a-b-d short, a-c-d long.
    const auto [a, b, c, d, ab] = net.Square(1, {0, 0, 0}, {10, 0, 0}, {0, 8, 0}, {10, 8, 0});
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    npc->m_vxDest = {10, 0, 0};
    // A last location equal to the present one, with b as the next node, describes an NPC that set
    // out for b and has not moved. That identifies a-b as the link to cut.
    npc->m_vxLastLoc = {0, 0, 0};
    npc->m_vxNextNode = {10, 0, 0};
    Control().m_bCutLink.store(true);
    Control().GetNPCPath(*npc, true);
    // The cut link ends with cost 0 and the route still avoids it, so zero marks a link as closed
    // here, not as free to travel.
    EXPECT_EQ(ab->GetCost(), 0.0f);
    // The request to cut is used up by the path call, so a later call does not cut another link
    // unless the flag is set again.
    EXPECT_FALSE(Control().m_bCutLink.load());
    // The way round is 8 + 10 + 8 = 26 units, against 10 along the cut link.
    EXPECT_EQ(PathOf(*npc), (std::vector<Vertex3>{{0, 8, 0}, {10, 8, 0}, {10, 0, 0}}));
}

// A length of 0 has several meanings: no route, both points on one node, or a dead NPC. A caller
// cannot tell "already there" from "unreachable" by this value alone.
TEST_F(PathsTest, TruePathLengthIsZeroWithoutAPath) {
    net.Line(1, 5, 10.0f);
    // This node has no links, so it exists but cannot be reached from the line.
    net.AddNode(1, {0, 100, 0});
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    EXPECT_EQ(Control().GetTruePathLength(*npc, {0, 0, 0}, {40, 0, 0}, 1, false), 40);
    EXPECT_EQ(Control().GetTruePathLength(*npc, {5, 0, 0}, {35, 0, 0}, 1, false), 30);
    EXPECT_EQ(Control().GetTruePathLength(*npc, {0, 0, 0}, {0, 100, 0}, 1, false), 0);
    EXPECT_EQ(Control().GetTruePathLength(*npc, {20, 0, 0}, {20, 0, 0}, 1, false), 0);
    EXPECT_EQ(Control().GetTruePathLength(*npc, {20, 0, 0}, {20.3f, 0, 0}, 1, false), 0);
    EXPECT_EQ(net.Outstanding(), 0);
    // The same query gave 40 above, so only the dead state accounts for the 0.
    npc->m_dwState |= NPC_DEAD_STATE;
    EXPECT_EQ(Control().GetTruePathLength(*npc, {0, 0, 0}, {40, 0, 0}, 1, false), 0);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(PathsTest, AdjacentNodeDrawingTheTopValueTakesTheLastCandidate) {
    // The point's node (20) has the candidates 30 and 10, accepted in its link-chain order.
    net.Line(1, 5, 10.0f);
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    const struct {
        int draw;
        Vertex3 expected;
    } cases[] = {{0, {30, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 0, 0}}};
    for (const auto& c : cases) {
        // With two candidates the draw runs over 0 to 2 inclusive, one value more than there are
        // indexes. Draw 2 falls back to the last candidate, which makes (10,0,0) come up for two
        // of the three values.
        bound.ai->SetRandomState(StateDrawing(2, c.draw));
        Vertex3 out = kNoPosition;
        Control().GetAdjacentNode(*npc, {20, 0, 0}, out);
        EXPECT_EQ(out, c.expected) << "draw " << c.draw;
    }
    // A candidate that is another NPC's destination is not offered.
    NPC(2, 50, {40, 0, 0})->m_vxDest = {30, 0, 0};
    bound.ai->SetRandomState(StateDrawing(0, 0));
    Vertex3 out = kNoPosition;
    Control().GetAdjacentNode(*npc, {20, 0, 0}, out);
    EXPECT_EQ(out, Vertex3(10, 0, 0));
}

TEST_F(PathsTest, AdjacentVertexStepsTowardsAReachableNeighbour) {
    net.Line(1, 5, 10.0f);
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    Vertex3 out = kNoPosition;
    Control().GetAdjacentVertex(*npc, {20, 0, 0}, out, 5.0f, false);
    // The result is a point 5 units along the way from 20 to the neighbour at 30, not the
    // neighbour itself.
    EXPECT_EQ(out, Vertex3(25, 0, 0));
    EXPECT_EQ(net.Outstanding(), 0);
    EXPECT_GE(net.PlacedCount(), 1);
}

TEST_F(PathsTest, HiddenNodeIsTheNearestFreeNodeNoEnemySees) {
    auto line = net.Line(1, 5, 10.0f);
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    NPC(2, 100, {100, 0, 0});
    // Points with x below 20 are visible, so the nodes at 0 and 10 are ruled out and the one at 20
    // is the nearest left.
    bound.host.SetVisibility(
        [](int32_t, int32_t, const Vertex3& p, int32_t, uint32_t) { return p.x < 20; });
    bool found = false;
    EXPECT_EQ(Control().FindHiddenNode(*npc, line[0], found), line[2]);
    EXPECT_TRUE(found);
    bound.host.SetVisibility(
        [](int32_t, int32_t, const Vertex3&, int32_t, uint32_t) { return true; });
    // The flag is still true from the first search and has to be cleared, or the last check could
    // not show that this search found nothing.
    found = false;
    EXPECT_EQ(Control().FindHiddenNode(*npc, line[0], found), nullptr);
    EXPECT_FALSE(found);
}

TEST_F(PathsTest, PickLinkedNodeTakesTheNearestOrFarthestFreeNeighbour) {
    auto line = net.Line(1, 3, 10.0f);
    NavNode* side = net.AddNode(1, {10, 30, 0});
    net.Link(line[1], side);
    NPCPlayer* npc = NPC(1, 50, {10, 0, 0});
    Vertex3 out = kNoPosition;
    // Seen from (25,0,0) the neighbours of the middle node are 5 (x = 20), 25 (x = 0) and about
    // 33.5 (the side node) away. Once another NPC stands on x = 20, the nearest free one is x = 0.
    Control().PickLinkedNode(*npc, line[1], true, {25, 0, 0}, out);
    EXPECT_EQ(out, Vertex3(20, 0, 0));
    Control().PickLinkedNode(*npc, line[1], false, {25, 0, 0}, out);
    EXPECT_EQ(out, Vertex3(10, 30, 0));
    NPC(2, 50, {20, 0, 0});
    Control().PickLinkedNode(*npc, line[1], true, {25, 0, 0}, out);
    EXPECT_EQ(out, Vertex3(0, 0, 0));
}

// Only enemies with the seen state count. NPC 4 would be nearest at 2 units but is unseen, and NPC
// 5 is seen but on the asking team. NPC 2 is at distance 0 and is passed over, leaving NPC 3 at
// 30.
TEST_F(PathsTest, NearestOpforIgnoresOneStandingOnThePoint) {
    NPCPlayer* onPoint = NPC(2, 100, {10, 0, 0});
    NPCPlayer* further = NPC(3, 100, {40, 0, 0});
    NPCPlayer* unseen = NPC(4, 100, {12, 0, 0});
    NPC(5, 50, {11, 0, 0})->m_dwState |= NPC_SEEN_STATE;
    // The start value is one the call does not report, so the 0 checked below proves that distance
    // is written even when nobody is found.
    int distance = -1;
    EXPECT_EQ(Control().GetNearestOpfor(50, {10, 0, 0}, 1, distance), kNoNPC);
    EXPECT_EQ(distance, 0);
    for (NPCPlayer* r : {onPoint, further}) {
        r->m_dwState |= NPC_SEEN_STATE;
    }
    EXPECT_EQ(Control().GetNearestOpfor(50, {10, 0, 0}, 1, distance), 3);
    EXPECT_EQ(distance, 30);
    (void)unseen;
}

TEST_F(PathsTest, MoveCommandsGoOnlyToAIControlledCharacters) {
    NPCPlayer* npc = NPC(7, 50, {0, 0, 0});
    npc->m_spSpeed = 4;
    EXPECT_EQ(Control().SendMoveCommand(*npc, {5, 5, 0}), 0);  // the game has no such object
    bound.host.SetObject(7, FakeGameHost::Object{});
    npc->m_ucControl = 0;
    Control().SendMoveCommand(*npc, {5, 5, 0});
    // This covers both calls above: neither the missing object nor the player-controlled character
    // led to a command.
    EXPECT_EQ(bound.host.CommandCount(), 0);
    npc->m_ucControl = 1;
    Control().SendMoveCommand(*npc, {5, 5, 0});
    auto moves = bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetTime(), bound.host.Now() + 100);
    EXPECT_EQ(moves[0]->GetNPCID(), 7);
    EXPECT_EQ(moves[0]->GetDestination(), Vertex3(5, 5, 0));
    EXPECT_EQ(moves[0]->GetMoveCode(), 4);
    // Snapshots of game objects have to be released on each route through the call, including
    // those that send nothing.
    EXPECT_EQ(bound.host.SnapshotsMade(), bound.host.SnapshotsDeleted());
}

TEST_F(PathsTest, TheMoveAnNPCHasJustArrivedFromIsNotSentAgain) {
    NPCPlayer* npc = NPC(7, 50, {0, 0, 0});
    npc->m_spSpeed = 4;
    npc->m_vxLastArrive = {1.5f, 1, 0};
    FakeGameHost::Object object;
    object.position = {0.2f, 0, 0};  // where the game stopped it, within 2 units of the point
    bound.host.SetObject(7, object);
    // The game's position is about 1.64 units from the point, inside the limit of 2, and the point
    // equals the last arrival. Both conditions are needed to hold the move back.
    Control().SendMoveCommand(*npc, {1.5f, 1, 0});
    EXPECT_TRUE(bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD).empty());
    // It is looked at again later instead.
    auto callbacks = bound.host.CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK);
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(callbacks[0]->GetFireTime(), bound.host.Now() + 2000);
    // Another point, or the same once the NPC stands 2 units or more away, is a move.
    Control().SendMoveCommand(*npc, {1.5f, 3, 0});
    // Now the game's position is exactly 2 units from the point, which already counts as a move.
    // That position decides: the place the NPC was built with is only about 1.8 away and would
    // have held it back.
    object.position = {1.5f, 3, 0};
    bound.host.SetObject(7, object);
    Control().SendMoveCommand(*npc, {1.5f, 1, 0});
    EXPECT_EQ(bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD).size(), 2u);
    EXPECT_EQ(bound.host.SnapshotsMade(), bound.host.SnapshotsDeleted());
}

TEST_F(PathsTest, CountsAndSharedKnowledgeCoverTheSquad) {
    // This NPC alone stands in room 6, so the others can only learn of that room through sharing.
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0}, 6);
    NPCPlayer* mate = NPC(2, 50, {0, 0, 0});
    NPCPlayer* otherSquad = NPC(3, 50, {0, 0, 0});
    otherSquad->m_ucSquadID = 1;
    NPCPlayer* broken = NPC(4, 50, {0, 0, 0});
    broken->m_dwState |= NPC_BROKEN_STATE;
    NPCPlayer* hurt = NPC(5, 50, {0, 0, 0});
    hurt->m_ucHealth = 31;
    NPCPlayer* dead = NPC(6, 50, {0, 0, 0});
    dead->m_dwState |= NPC_DEAD_STATE;
    NPC(7, 100, {0, 0, 0});
    // Membership alone is not enough to be counted, as the team has six characters here. The squad
    // count is one lower because otherSquad belongs to the team but not to the squad.
    EXPECT_EQ(Control().CountTeam(*npc), 3);
    EXPECT_EQ(Control().CountSquad(*npc), 2);

    Control().ShareRoomKnowledge(*npc);
    // Sharing reaches further than the counts do: broken and hurt squad members still receive the
    // room, while the dead one and the other squad do not.
    for (NPCPlayer* r : {npc, mate, broken, hurt}) {
        ASSERT_NE(r->m_roomKnown.Find(6), nullptr) << r->m_iID;
        EXPECT_EQ(r->m_roomKnown.Find(6)->m_iFlags, 3);
    }
    EXPECT_EQ(otherSquad->m_roomKnown.Find(6), nullptr);
    EXPECT_EQ(dead->m_roomKnown.Find(6), nullptr);
}

TEST_F(PathsTest, RandomAdjacentVertexIsNeverAPortalNode) {
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    // A seed whose first draw picks one of the eight offsets (not the stop value 8).
    uint16_t seed = 1;
    // Starting at the stop value makes the loop run at least once.
    int firstDraw = 8;
    for (; firstDraw == 8; ++seed) {
        uint16_t probe = seed;
        firstDraw = ZelAI::Random(8, probe);
    }
    // The loop adds one more after the pass that found the seed, so this steps back to the seed
    // that was tested.
    --seed;
    npc->m_usSeed = seed;
    // Portal nodes on all eight compass points around the base, 1.5 widths away.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0) {
                net.AddPortal(1, {1.5f * static_cast<float>(dx), 1.5f * static_cast<float>(dy), 0});
            }
        }
    }
    Vertex3 out = kNoPosition;
    Control().GetAdjacentVertexRnd(*npc, {0, 0, 0}, out);
    EXPECT_EQ(out, kNoPosition);
    EXPECT_TRUE(trace->Contains("has 0 links"));

    // With plain nodes on the same points, the first draw's point is taken.
    const Vertex3 offsets[8] = {{0, -1.5f, 0}, {1.5f, -1.5f, 0}, {1.5f, 0, 0},  {1.5f, 1.5f, 0},
                                {0, 1.5f, 0},  {-1.5f, 1.5f, 0}, {-1.5f, 0, 0}, {-1.5f, -1.5f, 0}};
    // The offsets are listed in draw order, so index n is the point that draw n selects. The
    // portal nodes stay where they are, and the plain nodes are added on the same points.
    for (const Vertex3& p : offsets) {
        net.AddNode(1, p);
    }
    // The seed is set again so that this call starts with the same first draw, whatever the call
    // above did to it.
    npc->m_usSeed = seed;
    out = kNoPosition;
    Control().GetAdjacentVertexRnd(*npc, {0, 0, 0}, out);
    EXPECT_EQ(out, offsets[firstDraw]);
    EXPECT_EQ(net.Outstanding(), 0);
}

TEST_F(PathsTest, AvoidedOccupationMovesToTheFirstFreePointAhead) {
    net.Line(1, 6, 10.0f);
    NPCPlayer* npc = NPC(1, 50, {0, 0, 0});
    npc->m_vxHeading = {1, 0, 0};
    NPC(2, 50, {3, 0, 0});  // step = width + height = 3: the first point is taken
    // The host has to know the object, or no move command would go out and the count below would
    // be 0.
    bound.host.SetObject(1, FakeGameHost::Object{});
    EXPECT_TRUE(Control().AvoidedOccupation(*npc));
    EXPECT_EQ(npc->m_vxNextNode.z, 0.0f);
    EXPECT_GT(npc->m_vxNextNode.x, 4.0f);
    EXPECT_EQ(npc->m_spSpeed, 4);
    // The place the NPC is leaving is recorded as its last location.
    EXPECT_EQ(npc->m_vxLastLoc, Vertex3(0, 0, 0));
    EXPECT_EQ(bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD).size(), 1u);
    EXPECT_EQ(net.Outstanding(), 0);
}

TEST_F(PathsTest, AvoidedOccupationUndoesItsProbeWhenNoFloorIsFound) {
    const struct {
        const char* what;
        std::vector<float> floors;
        int deletions;
        float z;
    } cases[] = {
        // No floor under the point: the probe is undone all the same (the game counts it).
        {"no floor", {}, 1, 0.0f},
        // A floor, but not at the point's height: nothing placed, the point snaps to it.
        {"floor below", {-2.0f}, 0, -2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own net on the same host, which replaces the fixture's floor at 0
        // with the floors of the case and starts a fresh count of delete requests.
        NavNet probe{bound.host};
        probe.UseFloorModel(c.floors, 10.0f);
        // The expected deletions also make the ids distinct: 11 for the first case and 10 for the
        // second. The NPC of the first case stays in the map while the second runs.
        NPCPlayer* npc = NPC(static_cast<int32_t>(10 + c.deletions), 50, {0, 0, 0});
        npc->m_vxHeading = {1, 0, 0};
        EXPECT_TRUE(Control().AvoidedOccupation(*npc));
        EXPECT_EQ(probe.DeleteRequests(), c.deletions);
        EXPECT_EQ(npc->m_vxNextNode.z, c.z);
    }
}
