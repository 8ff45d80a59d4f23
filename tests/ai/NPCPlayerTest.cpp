// NPC records: initial values, paths and room paths, and the binary form with its checks.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ai/frame/NPCPlayer.h"
#include "core/NavNode.h"
#include "core/ZelError.h"

namespace {

// The array does not know its length, so callers pass the number of vertices to SetPath
// separately, along with ownership.
std::unique_ptr<Vertex3[]> MakeNpcPath(std::initializer_list<Vertex3> vertices) {
    auto path = std::make_unique<Vertex3[]>(vertices.size());
    size_t i = 0;
    for (const Vertex3& v : vertices) {
        path[i++] = v;
    }
    return path;
}

// A record with every field away from its initial value.
void Fill(NPCPlayer& r) {
    r.m_ucAccuracy = 11;
    r.m_ucStamina = 12;
    r.m_ucHealth = 55;
    r.m_ucMorale = 13;
    r.m_ucObservation = 14;
    r.m_ucRiskTaking = 15;
    r.m_ucShields = 16;
    r.m_iWeaponRange = 40;
    r.m_rWidth = 1.5f;
    r.m_rHeight = 6.25f;
    // A large negative id shows that the sign and all four bytes survive the binary form.
    r.m_iID = -2147483000;
    r.m_strName = "Alpha One";
    r.m_strCallSign = "red leader";
    r.m_strNickName = "Al";
    r.m_strSoundNick = "al.wav";
    r.m_strRank = "Sgt";
    r.m_iTargetID = 17;
    // This value has its top bit set, so it comes back unchanged only if it is treated as
    // unsigned.
    r.m_usSeed = 0xBEEF;
    r.m_ucControl = 1;
    r.m_ucClassID = 12;
    r.m_strObjType = "VXA_NCO.ROF";
    r.m_ucLevel = 3;
    r.m_iExperience = 77;
    r.m_ucLeadership = 9;
    r.m_iShootTarget = 5;
    r.m_iOldGoal = 6;
    r.m_iGoal = 7;
    r.m_iTask = 19;
    r.m_iOrder = 100;
    r.m_iWeapon = 1;
    r.m_ucTeamID = 50;
    r.m_strTeamName = "Blue Team";
    r.m_ucSquadID = 2;
    r.m_strSquadName = "Squad B";
    r.m_ucFireTeamID = 1;
    auto task = std::make_unique<NPCTask>(19, 7, 3, 20);
    task->SetArg(2, 99);
    task->m_iPriority = 8;
    r.m_taskList.Add(task);
    r.m_roomKnown.MarkSearched(4);
    r.m_roomKnown.MarkKnown(9);
    r.m_weaponList.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 40, 100}));
    r.m_lRoom = 4;
    r.m_vxLoc = {1, 2, 3};
    r.m_lLastRoom = 3;
    r.m_lNextRoom = 5;
    r.m_lCostRoom = 6;
    r.m_iRoomCost = 321;
    r.m_vxDest = {4, 5, 6};
    r.m_vxSavedDest = {7, 8, 9};
    r.m_vxLastLoc = {10, 11, 12};
    r.m_vxOldLoc = {13, 14, 15};
    r.m_vxNextNode = {16, 17, 18};
    r.m_vxBlocked = {19, 20, 21};
    r.m_vxLastArrive = {22, 23, 24};
    // SetPath must come before the position is set, because a new path starts again from its first
    // vertex.
    r.SetPath(MakeNpcPath({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}), 3);
    r.m_iCurrent = 2;
    r.m_vxHeading = {0.5f, -0.5f, 0};
    r.m_spSpeed = 4;
    r.m_iStance = 2;
    r.m_dwTime = 123456;
    r.m_dwState = NPC_SEEN_STATE | NPC_LEADER_STATE;
    r.m_iPathCost = 88;
}

// Returns the binary form as a string, so that tests can compare whole records, cut them short or
// patch single bytes.
std::string Saved(const NPCPlayer& r) {
    std::ostringstream out(std::ios::binary);
    r.Save(out);
    return out.str();
}

}  // namespace

TEST(NPCPlayer, StartsWithTheLibraryDefaults) {
    NPCPlayer r;
    EXPECT_EQ(r.m_iWeaponRange, 0x7fff);
    // Positions start at kNoPosition and not at the origin, which is a real place; the heading
    // does start at zero.
    for (const Vertex3* v : {&r.m_vxLoc, &r.m_vxDest, &r.m_vxSavedDest, &r.m_vxLastLoc,
                             &r.m_vxOldLoc, &r.m_vxNextNode, &r.m_vxBlocked, &r.m_vxLastArrive}) {
        EXPECT_EQ(*v, kNoPosition);
    }
    EXPECT_EQ(r.m_vxHeading, Vertex3(0, 0, 0));
    EXPECT_EQ(r.m_ucReserved4, 4);
    EXPECT_EQ(r.m_spSpeed, 7);
    EXPECT_EQ(r.m_iStance, 1);
    EXPECT_EQ(r.m_dwState, 0u);
    EXPECT_EQ(r.m_pvxPath3D, nullptr);
    EXPECT_EQ(r.m_plRoomPath, nullptr);
}

TEST(NPCPlayer, SaveAndLoadRestoreEveryField) {
    NPCPlayer original;
    Fill(original);
    PortalNavNode portal({0, 0, 0}, 4, 7, nullptr, 4);
    // The room path holds pointers to navigation nodes, which have no meaning in a stream. It is
    // set here to show that it is left out: the loaded record has no room path and zero room
    // steps.
    original.SetRoomPath(std::make_unique<PortalNodeList>(PortalNodeList{&portal}), 1);
    const std::string bytes = Saved(original);

    std::istringstream in(bytes, std::ios::binary);
    NPCPlayer loaded;
    loaded.Load(in);
    // Saving the loaded record again and comparing the bytes covers each field of the form at
    // once, including those without a check of their own below.
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.m_strName, "Alpha One");
    EXPECT_EQ(loaded.m_strTeamName, "Blue Team");
    EXPECT_EQ(loaded.m_usSeed, 0xBEEF);
    EXPECT_EQ(loaded.m_iNumSteps, 3);
    EXPECT_EQ(loaded.m_iCurrent, 2);
    EXPECT_EQ(loaded.m_pvxPath3D[2], Vertex3(3, 3, 0));
    // Find takes the goal first and then the task, the reverse of the NPCTask constructor.
    EXPECT_EQ(loaded.m_taskList.Find(7, 19)->GetArg(2), 99);
    EXPECT_EQ(loaded.m_roomKnown.Find(4)->m_iFlags, 3);
    EXPECT_EQ(loaded.m_weaponList.Find(1)->m_iAmmo, 100);
    EXPECT_EQ(loaded.m_plRoomPath, nullptr);
    EXPECT_EQ(loaded.m_iRoomSteps, 0);
}

TEST(NPCPlayer, EveryTruncationOfTheFormThrowsAndLeavesTheRecord) {
    NPCPlayer original;
    Fill(original);
    const std::string bytes = Saved(original);
    // Even with just the last byte missing, the name must be unchanged. Load therefore may not
    // touch the target until the whole form has been read and checked.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::istringstream in(bytes.substr(0, length), std::ios::binary);
        NPCPlayer target;
        target.m_strName = "untouched";
        EXPECT_THROW(target.Load(in), ZelError) << "length " << length;
        EXPECT_EQ(target.m_strName, "untouched");
        EXPECT_EQ(target.m_pvxPath3D, nullptr);
    }
}

TEST(NPCPlayer, BadCountsAndPathPositionsAreRejected) {
    NPCPlayer original;
    Fill(original);
    const std::string bytes = Saved(original);
    // Offset of the path step count: the heading and the fixed tail follow three vertices.
    const size_t tail = 12 + 1 + 16 + 12;
    // The tail is 41 bytes, the three vertices take 36, and the step count and path position take
    // 4 each. The count thus starts 85 bytes before the end and the position 81. A change to the
    // fields behind the path shifts both.
    const size_t stepsAt = bytes.size() - tail - 3 * 12 - 8;
    auto patched = [&](size_t at, int32_t value) {
        std::string copy = bytes;
        // Copied bytewise because the offset need not be aligned for a 32-bit integer.
        std::memcpy(copy.data() + at, &value, 4);
        return copy;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative steps", patched(stepsAt, -1)},
        {"steps beyond the stream", patched(stepsAt, 1000000)},
        {"position past the end", patched(stepsAt + 4, 4)},
        {"negative position", patched(stepsAt + 4, -1)},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.bytes, std::ios::binary);
        NPCPlayer target;
        EXPECT_THROW(target.Load(in), ZelError) << c.what;
    }
}

TEST(NPCPlayer, StepCountWithoutPathIsSavedAsNoPath) {
    NPCPlayer original;
    // There is a count but no vertex array. Save must write 0, or Load would look for five
    // vertices that were never written.
    original.m_iNumSteps = 5;
    std::istringstream in(Saved(original), std::ios::binary);
    NPCPlayer loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.m_iNumSteps, 0);
    EXPECT_EQ(loaded.m_dwState, original.m_dwState);
    EXPECT_EQ(loaded.GetNextPathVertex(), nullptr);
}

TEST(NPCPlayer, NextPathVertexSkipsVerticesUnderTheNPC) {
    NPCPlayer r;
    // The box around the NPC reaches half the width and half the height here: 1 in x and y, 2 in
    // z.
    r.m_rWidth = 2.0f;
    r.m_rHeight = 4.0f;
    r.m_vxLoc = {0, 0, 0};

    // A lone vertex is handed out even though it lies under the NPC, and it is handed out once:
    // the next call gives null.
    r.SetPath(MakeNpcPath({{0.5f, 0, 0}}), 1);
    const Vertex3* only = r.GetNextPathVertex();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(*only, Vertex3(0.5f, 0, 0));
    EXPECT_EQ(r.GetNextPathVertex(), nullptr);

    // (1,0,0) lies on the box boundary and counts as under the NPC.
    r.SetPath(MakeNpcPath({{0.5f, 0, 0}, {1, 0, 2}, {5, 0, 0}}), 3);
    const Vertex3* next = r.GetNextPathVertex();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(*next, Vertex3(5, 0, 0));
    EXPECT_EQ(r.GetNextPathVertex(), nullptr);

    // With more than one vertex the last gets no exception inside the box: both lie under the NPC,
    // so the path is used up.
    r.SetPath(MakeNpcPath({{0.5f, 0, 0}, {0, 0.5f, 0}}), 2);
    EXPECT_EQ(r.GetNextPathVertex(), nullptr);

    r.SetPath(MakeNpcPath({{7, 0, 0}, {8, 0, 0}}), 2);
    EXPECT_EQ(*r.GetFirstPathVertex(), Vertex3(7, 0, 0));
    // GetFirstPathVertex also moves the position on, so the next vertex to hand out is (8,0,0).
    EXPECT_EQ(r.m_iCurrent, 1);
    r.ClearPath();
    EXPECT_EQ(r.GetNextPathVertex(), nullptr);
    EXPECT_EQ(r.m_iNumSteps, 0);
}

TEST(NPCPlayer, NextPathVertexPassesOverALegTheGameTakesAsReached) {
    // The game reports a move to a point nearer than 2 units as arrived, without a step; an NPC
    // left 1.8 units off its node would be sent there again and again.
    NPCPlayer r;
    r.m_rWidth = 2.0f;
    r.m_rHeight = 4.0f;
    r.m_vxLoc = {0, 0, 0};
    // At 1.8 units the first vertex is outside the box, which reaches 1, but still nearer than a
    // step, so it is passed over.
    r.SetPath(MakeNpcPath({{1.8f, 0, 0}, {10, 0, 0}}), 2);
    EXPECT_EQ(*r.GetNextPathVertex(), Vertex3(10, 0, 0));
    // 2 units away is a step.
    r.SetPath(MakeNpcPath({{0, 2, 0}, {10, 0, 0}}), 2);
    EXPECT_EQ(*r.GetNextPathVertex(), Vertex3(0, 2, 0));
    // The last vertex, and a lone one, is still handed out: the path ends there.
    r.SetPath(MakeNpcPath({{1.2f, 0, 0}, {1.8f, 0, 0}}), 2);
    EXPECT_EQ(*r.GetNextPathVertex(), Vertex3(1.8f, 0, 0));
    r.SetPath(MakeNpcPath({{1.8f, 0, 0}}), 1);
    EXPECT_EQ(*r.GetNextPathVertex(), Vertex3(1.8f, 0, 0));
}

TEST(NPCPlayer, RoomPathNodeDropsPassedRooms) {
    // Rooms 0 -> 1 -> 2 -> 3 with exits x, a, b; each exit's twin lies in the next room.
    PortalNavNode x({0, 0, 0}, 4, 7, nullptr, 0), x1({1, 0, 0}, 4, 7, nullptr, 1);
    PortalNavNode a({2, 0, 0}, 4, 7, nullptr, 1), a2({3, 0, 0}, 4, 7, nullptr, 2);
    PortalNavNode b({4, 0, 0}, 4, 7, nullptr, 2), b3({5, 0, 0}, 4, 7, nullptr, 3);
    // Each door is a pair of nodes, one per room, and both must point to each other for the path
    // to know where an exit leads.
    for (auto [p, q] : {std::pair{&x, &x1}, std::pair{&a, &a2}, std::pair{&b, &b3}}) {
        p->SetTwin(q);
        q->SetTwin(p);
    }
    NPCPlayer r;
    // GetRoomPathNode removes nodes from the list it searches, so each case needs a fresh path.
    auto setPath = [&] {
        r.SetRoomPath(std::make_unique<PortalNodeList>(PortalNodeList{&x, &a, &b}), 3);
    };

    setPath();
    EXPECT_EQ(r.GetRoomPathLast(), &b);
    r.m_lRoom = 2;
    // In room 2 the exits x and a lie behind the NPC and are dropped. The exit b remains as the
    // single node, and the step index 0 refers to the shortened list.
    EXPECT_EQ(r.GetRoomPathNode(), &b);
    EXPECT_EQ(r.m_plRoomPath->size(), 1u);
    EXPECT_EQ(r.m_iRoomStep, 0);

    // The first node's twin lies in the current room: the path leads into it; nothing dropped.
    setPath();
    r.m_lRoom = 1;
    // Null is returned although a is an exit of room 1, because the check on the first node's twin
    // comes first.
    EXPECT_EQ(r.GetRoomPathNode(), nullptr);
    EXPECT_EQ(r.m_plRoomPath->size(), 3u);

    setPath();
    // Room 7 is not on the path, so no node matches and all three are dropped. The list itself
    // remains, but empty.
    r.m_lRoom = 7;
    EXPECT_EQ(r.GetRoomPathNode(), nullptr);
    EXPECT_TRUE(r.m_plRoomPath->empty());
    r.ClearRoomPath();
    // After ClearRoomPath both look-ups must cope with having no list at all.
    EXPECT_EQ(r.GetRoomPathLast(), nullptr);
    EXPECT_EQ(r.GetRoomPathNode(), nullptr);
    EXPECT_EQ(r.m_iRoomSteps, 0);
}
