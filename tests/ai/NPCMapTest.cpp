// The NPC map: look-ups, occupancy and room queries, re-keying, and its binary form.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "ai/frame/NPCMap.h"
#include "core/ZelError.h"
#include "tests/support/NpcBuilder.h"

namespace {

// The map owns the new record; the returned pointer lets a test change it in place and stays good
// until the record is removed. By default the record is alive, on team 50, in room 1 at the
// origin, with width 2 and height 6.
NPCPlayer* AddRecord(NPCMap& map, int32_t id, uint8_t team = 50, int32_t room = 1,
                     Vertex3 loc = {0, 0, 0}) {
    // The player's own characters (control 0), of no class.
    return &testsupport::NpcBuilder(id)
                .Team(team)
                .Room(room)
                .At(loc)
                .Size(2, 6)
                .Class(0)
                .Control(0)
                .AddTo(map);
}

}  // namespace

TEST(NPCMap, AddKeepsTheFirstRecordOfAnId) {
    NPCMap map;
    NPCPlayer* first = AddRecord(map, 7);
    auto second = std::make_unique<NPCPlayer>();
    second->m_iID = 7;
    // Add takes the pointer by reference and empties it only on success. After a refusal the
    // caller still owns the record, which the next check relies on.
    EXPECT_FALSE(map.Add(second));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(map.Find(7, true), first);
    EXPECT_EQ(map.Size(), 1u);
}

// All three records share a call sign, and the dead and the delayed one have the lower ids. A
// finder that ignored the state would therefore stop at the wrong record.
TEST(NPCMap, FindersSkipDeadAndDelayedRecords) {
    NPCMap map;
    NPCPlayer* dead = AddRecord(map, 1);
    dead->m_dwState |= NPC_DEAD_STATE;
    dead->m_strCallSign = "Echo";
    NPCPlayer* delayed = AddRecord(map, 2);
    delayed->m_dwState |= NPC_DELAYED_STATE;
    delayed->m_strCallSign = "Echo";
    NPCPlayer* live = AddRecord(map, 3);
    live->m_strCallSign = "Echo";
    live->m_strName = "NPC3";
    live->m_ucControl = 0;
    live->m_ucSquadID = 4;

    // The second argument of Find limits the search to live records; with false the dead one is
    // found too.
    EXPECT_EQ(map.Find(1, true), nullptr);
    EXPECT_EQ(map.Find(1, false), dead);
    EXPECT_EQ(map.Find(99, false), nullptr);
    EXPECT_EQ(map.FindByCallSign("Echo"), live);
    EXPECT_EQ(map.FindByCallSign("echo"), nullptr);
    EXPECT_EQ(map.FindByName("NPC3"), live);
    EXPECT_EQ(map.FindByTargetID(0), nullptr);
    // AddRecord gives all three records control 0, so just their state singles out the live one.
    EXPECT_EQ(map.FindHPC(), live);
    EXPECT_EQ(map.FindSquadHPC(50, 4), live);
    EXPECT_EQ(map.FindSquadHPC(50, 5), nullptr);
    live->m_iTargetID = 12;
    EXPECT_EQ(map.FindByTargetID(12), live);
}

TEST(NPCMap, GoalIsSharedByTwoLiveHolders) {
    NPCMap map;
    AddRecord(map, 1)->m_iGoal = 5;
    // One holder does not make a goal shared. The dead and the delayed holder added next do not
    // count either; NPC 4 is the second live one.
    EXPECT_FALSE(map.IsGoalShared(5));
    NPCPlayer* dead = AddRecord(map, 2);
    dead->m_iGoal = 5;
    dead->m_dwState |= NPC_DEAD_STATE;
    NPCPlayer* delayed = AddRecord(map, 3);
    delayed->m_iGoal = 5;
    delayed->m_dwState |= NPC_DELAYED_STATE;
    EXPECT_FALSE(map.IsGoalShared(5));
    AddRecord(map, 4)->m_iGoal = 5;
    EXPECT_TRUE(map.IsGoalShared(5));
}

TEST(NPCMap, OccupancyUsesFullWidthAndHalfHeight) {
    NPCMap map;
    NPCPlayer* a = AddRecord(map, 1, 50, 1, {10, 10, 0});  // width 2, height 6: box +-2, +-3
    // The point is exactly 2 away in x and y and 3 in z, so the edge of the box counts as
    // occupied. The next two checks step half a unit outside it, in x and then in z.
    EXPECT_TRUE(map.IsOccupied({12, 8, 3}, 1, 0));
    EXPECT_FALSE(map.IsOccupied({12.5f, 10, 0}, 1, 0));
    EXPECT_FALSE(map.IsOccupied({10, 10, 3.5f}, 1, 0));
    EXPECT_FALSE(map.IsOccupied({10, 10, 0}, 2, 0));
    // The last argument is the id of an NPC to leave out, so that a record does not block itself.
    EXPECT_FALSE(map.IsOccupied({10, 10, 0}, 1, 1));
    a->m_dwState |= NPC_DEAD_STATE;
    EXPECT_FALSE(map.IsOccupied({10, 10, 0}, 1, 0));

    NPCPlayer* asker = AddRecord(map, 2, 50);
    NPCPlayer* mate = AddRecord(map, 3, 50);
    NPCPlayer* enemy = AddRecord(map, 4, 100);
    mate->m_vxDest = {30, 0, 0};
    mate->m_vxNextNode = {40, 0, 0};
    enemy->m_vxDest = {50, 0, 0};
    asker->m_vxDest = {60, 0, 0};
    // The point is 1 unit in x and y from the teammate's destination, inside its box. Destinations
    // of the other team and the asker's own are ignored, as the next two checks show.
    EXPECT_TRUE(map.IsDestinationTaken({31, 1, 0}, *asker));
    EXPECT_FALSE(map.IsDestinationTaken({50, 0, 0}, *asker));
    EXPECT_FALSE(map.IsDestinationTaken({60, 0, 0}, *asker));
    EXPECT_TRUE(map.IsNextNodeTaken({40, 0, 0}, *asker));
    // Destinations and next nodes are separate questions: (30,0,0) is the teammate's destination,
    // not its next node.
    EXPECT_FALSE(map.IsNextNodeTaken({30, 0, 0}, *asker));
}

TEST(NPCMap, RoomQuestionsFollowRecordsThroughMovesRekeysAndRemovals) {
    NPCMap map;
    NPCPlayer* a = AddRecord(map, 5, 50, 1, {10, 10, 0});
    AddRecord(map, 3, 100, 2, {10, 10, 0});
    map.SetRoom(*a, 2);
    EXPECT_EQ(a->m_lRoom, 2);
    EXPECT_FALSE(map.IsOccupied({10, 10, 0}, 1, 0));
    // NPC 3 stands at the same point but is left out by its id, so the yes can come just from NPC
    // 5, which moved in.
    EXPECT_TRUE(map.IsOccupied({10, 10, 0}, 2, 3)) << "the moved record";
    // The room's records come in id order, also after a new id.
    auto ids = [&](int32_t room) {
        std::vector<int32_t> found;
        map.ForEachInRoom(room, [&](const NPCPlayer& r) { found.push_back(r.m_iID); });
        return found;
    };
    // NPC 5 was added first and NPC 3 second, yet the walk goes by id.
    EXPECT_EQ(ids(2), (std::vector<int32_t>{3, 5}));
    // With its new id 1 the record must move ahead of NPC 3 in the room's order as well.
    ASSERT_TRUE(map.Rekey(5, 1));
    EXPECT_EQ(ids(2), (std::vector<int32_t>{1, 3}));
    map.Delete(3);
    EXPECT_EQ(ids(2), (std::vector<int32_t>{1}));
    // Remove hands ownership to the caller, unlike Delete, and takes the record out of the room's
    // walk.
    std::unique_ptr<NPCPlayer> taken = map.Remove(1);
    EXPECT_TRUE(ids(2).empty());
    map.SetRoom(*taken, 7);  // a record outside the map only changes its field
    EXPECT_EQ(taken->m_lRoom, 7);
    EXPECT_TRUE(ids(7).empty());
}

TEST(NPCMap, RoomIsClearOfMeleeAndIncapacitatedEnemies) {
    NPCMap empty;
    NPCPlayer lone;
    EXPECT_TRUE(empty.IsRoomClear(lone));

    // An enemy leaves the room clear if its health is below 32 or its weapon range is below twice
    // the asker's width. With width 2, range 3 is clear and 4 is not. Range 0 is the exception: it
    // does not count as melee, so the room is not clear.
    const struct {
        uint8_t health;
        int32_t range;
        bool clear;
    } cases[] = {
        {31, 0x7fff, true}, {32, 0x7fff, false}, {32, 3, true}, {32, 4, false}, {32, 0, false},
    };
    for (const auto& c : cases) {
        NPCMap map;
        NPCPlayer* asker = AddRecord(map, 1, 50, 3);  // width 2: melee below range 4
        NPCPlayer* enemy = AddRecord(map, 2, 100, 3);
        enemy->m_ucHealth = c.health;
        enemy->m_iWeaponRange = c.range;
        EXPECT_EQ(map.IsRoomClear(*asker), c.clear)
            << "health " << int(c.health) << " range " << c.range;
        // Once the enemy is in another room, its health and range no longer matter.
        enemy->m_lRoom = 4;
        EXPECT_TRUE(map.IsRoomClear(*asker));
    }
}

TEST(NPCMap, RekeyingMovesTheRecordOnlyToAFreeId) {
    NPCMap map;
    NPCPlayer* provisional = AddRecord(map, kNoNPC);
    NPCPlayer* other = AddRecord(map, 42);
    // Rekey changes both the map key and the id inside the record, and keeps the same object, so
    // pointers to it stay valid.
    EXPECT_TRUE(map.Rekey(kNoNPC, 41));
    EXPECT_EQ(map.Find(41, true), provisional);
    EXPECT_EQ(provisional->m_iID, 41);
    EXPECT_EQ(map.Find(kNoNPC, false), nullptr);

    // The new id is taken: the record keeps its old id and stays in the map.
    EXPECT_FALSE(map.Rekey(41, 42));
    EXPECT_EQ(map.Find(41, true), provisional);
    EXPECT_EQ(map.Find(42, true), other);
    EXPECT_EQ(provisional->m_iID, 41);
    // No record has id 5, so there is nothing to move and the map keeps its two records.
    EXPECT_FALSE(map.Rekey(5, 6));
    EXPECT_EQ(map.Size(), 2u);
}

TEST(NPCMap, DeleteRemovesOnlyAMatchingRecord) {
    NPCMap map;
    AddRecord(map, 1);
    AddRecord(map, 2);
    std::unique_ptr<NPCPlayer> taken = map.Remove(2);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(map.Find(2, false), nullptr);
    map.Delete(1);
    EXPECT_EQ(map.Size(), 0u);
    // Deleting an id that is already gone does nothing.
    map.Delete(1);
    AddRecord(map, 3);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
}

TEST(NPCMap, SaveAndLoadKeepRecordsInIdOrder) {
    NPCMap map;
    AddRecord(map, 5)->m_strName = "five";
    // Added second, but kNoNPC sorts before 5, so this record comes first in the loaded map.
    AddRecord(map, kNoNPC)->m_strName = "provisional one";
    std::ostringstream out(std::ios::binary);
    map.Save(out);
    const std::string bytes = out.str();

    NPCMap loaded;
    std::istringstream in(bytes, std::ios::binary);
    loaded.Load(in);
    ASSERT_EQ(loaded.Size(), 2u);
    EXPECT_EQ(loaded.begin()->second->m_strName, "provisional one");
    EXPECT_EQ(loaded.Find(5, true)->m_strName, "five");

    // The cuts leave nothing, part of the four-byte count, the count alone, half the data, and all
    // but one byte. In each case the map must stay empty rather than keep a partial result.
    for (size_t length : {size_t{0}, size_t{3}, size_t{4}, bytes.size() / 2, bytes.size() - 1}) {
        NPCMap partial;
        std::istringstream cut(bytes.substr(0, length), std::ios::binary);
        EXPECT_THROW(partial.Load(cut), ZelError) << length;
        EXPECT_EQ(partial.Size(), 0u) << length;
    }
    std::string huge = bytes;
    // The first byte belongs to the record count, so the stream now claims far more records than
    // it holds.
    huge[0] = '\x7f';
    NPCMap bad;
    std::istringstream in2(huge, std::ios::binary);
    EXPECT_THROW(bad.Load(in2), ZelError);
}

TEST(NPCMap, WalksAndChangesOfTwoThreadsDoNotRace) {
    NPCMap map;
    for (int i = 0; i < 50; ++i) {
        AddRecord(map, i + 1, 50, 1, {static_cast<float>(i * 10), 0, 0});
    }
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            // The map is itself the lock. It is held from the look-up to the write, because the
            // record is changed through a raw pointer that the other thread's walk also reads.
            std::lock_guard lock(map);
            NPCPlayer* r = map.Find(1 + i % 50, false);
            r->m_vxLoc = {static_cast<float>(i), 1, 0};
            // Ids from 1000 up do not exist, so each call fails and the map still has 50 records
            // at the end.
            map.Rekey(1000 + i, 2000 + i);
        }
    });
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        // A record counts here just while its x is 3 to 7 and its y is 1, for example NPC 4 after
        // step 3 until step 53 moves it on. The number of hits thus depends on timing, and no
        // exact value can be expected.
        hits += map.IsOccupied({5, 1, 0}, 1, 0) ? 1 : 0;
    }
    // The writer uses the map by reference, so it must finish before the size is read and the map
    // goes out of scope.
    writer.join();
    EXPECT_GE(hits, 0);
    EXPECT_EQ(map.Size(), 50u);
}
