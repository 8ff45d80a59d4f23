// Room knowledge, weapon lists, mission data and mission locations.
#include <gtest/gtest.h>

#include <sstream>

#include "ai/frame/MissionDataList.h"
#include "ai/frame/MissionLocationList.h"
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/RoomKnownMap.h"
#include "ai/frame/WeaponList.h"
#include "core/ZelError.h"

TEST(RoomKnownMap, SearchedImpliesKnown) {
    RoomKnownMap rooms;
    rooms.MarkSearched(3);
    // Marking an unseen room creates its record with both bits set, which gives the 3 checked
    // below.
    EXPECT_EQ(rooms.Find(3)->m_iFlags, RoomKnown::kKnown | RoomKnown::kSearched);
    // Marking as known adds a bit and must not overwrite the flags, or the room would lose its
    // searched state.
    rooms.MarkKnown(3);
    EXPECT_EQ(rooms.Find(3)->m_iFlags, 3);
    rooms.MarkKnown(4);
    EXPECT_EQ(rooms.Find(4)->m_iFlags, 1);
    // Room 4 is already stored with flags 1. The duplicate with flags 2 is refused, neither
    // replacing the old record nor merging into it.
    auto duplicate = std::make_unique<RoomKnown>(RoomKnown{4, 2});
    EXPECT_FALSE(rooms.Add(std::move(duplicate)));
    EXPECT_EQ(rooms.Find(4)->m_iFlags, 1);
    rooms.Remove(4);
    EXPECT_EQ(rooms.Find(4), nullptr);

    std::ostringstream out(std::ios::binary);
    rooms.Save(out);
    RoomKnownMap loaded;
    std::istringstream in(out.str(), std::ios::binary);
    loaded.Load(in);
    EXPECT_EQ(loaded.Size(), 1u);
    EXPECT_EQ(loaded.Find(3)->m_iFlags, 3);
}

TEST(WeaponList, FindGivesTheFirstOfAnIdAndLoadChecksItsCount) {
    WeaponList weapons;
    // Both weapons with id 1 are kept; Find returns the earlier one, so the range is 10 and not
    // 20.
    weapons.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 10, 5}));
    weapons.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 20, 6}));
    EXPECT_EQ(weapons.Find(1)->m_iRange, 10);
    EXPECT_EQ(weapons.Find(2), nullptr);

    std::ostringstream out(std::ios::binary);
    weapons.Save(out);
    std::string bytes = out.str();
    WeaponList loaded;
    std::istringstream in(bytes, std::ios::binary);
    loaded.Load(in);
    ASSERT_EQ(loaded.Size(), 2u);
    // Ammo 5 belongs to the first weapon, so the order of the list survives saving and loading.
    EXPECT_EQ(loaded.Find(1)->m_iAmmo, 5);

    bytes[0] = 3;  // one weapon more than the stream holds
    std::istringstream in3(bytes, std::ios::binary);
    // The third weapon cannot be read, and the failed load must leave the two weapons from the
    // earlier load in place.
    EXPECT_THROW(loaded.Load(in3), ZelError);
    EXPECT_EQ(loaded.Size(), 2u);
}

TEST(MissionData, WordsOutsideTheRecordAreIgnored) {
    MissionData data;
    // Index 19 is the last valid word. Outside 0 to 19 a write is refused with false and a read
    // gives 0.
    EXPECT_TRUE(data.SetWord(19, 7));
    EXPECT_FALSE(data.SetWord(20, 8));
    EXPECT_FALSE(data.SetWord(-1, 8));
    EXPECT_EQ(data.GetWord(19), 7);
    EXPECT_EQ(data.GetWord(20), 0);

    MissionDataList list;
    auto objective = std::make_unique<MissionData>();
    objective->m_ucObjectiveID = 3;
    objective->m_ucKind = 4;
    auto route = std::make_unique<MissionData>();
    route->m_ucObjectiveID = 3;
    route->m_ucKind = 7;
    list.Add(std::move(objective));
    list.Add(std::move(route));
    EXPECT_EQ(list.Find(3)->m_ucKind, 4);
    // Only the low byte of the id counts: 0x103 is cut to 3 and finds the same first record.
    EXPECT_EQ(list.Find(0x103)->m_ucKind, 4);
    EXPECT_EQ(list.Find(4), nullptr);
}

TEST(MissionLocationList, LocationsGiveTheirPointOrTheirRoom) {
    MissionLocationList locations;
    auto roomOnly = std::make_unique<MissionLocation>();
    roomOnly->m_strName = "Guard Post";
    roomOnly->m_lRoom = 7;
    auto point = std::make_unique<MissionLocation>();
    point->m_strName = "Gate";
    point->m_lRoom = 2;
    point->m_vxPosition = {5, 0, 1};
    point->m_bbArea = BBox({0, 0, 0}, {10, 10, 2});
    locations.Add(std::move(roomOnly));
    locations.Add(std::move(point));

    int32_t room = -1;
    Vertex3 where{1, 1, 1};
    // Names are compared with case, so "gate" misses "Gate". A miss leaves the caller's room at
    // -1.
    EXPECT_FALSE(locations.GetLocation("gate", room, where));
    EXPECT_EQ(room, -1);
    EXPECT_TRUE(locations.GetLocation("Guard Post", room, where));
    EXPECT_EQ(room, 7);
    // With no point of its own, a location returns its room number in x and kNoCoord in y and z.
    EXPECT_EQ(where, Vertex3(7, kNoCoord, kNoCoord));
    EXPECT_TRUE(locations.GetLocation("Gate", room, where));
    EXPECT_EQ(where, Vertex3(5, 0, 1));

    std::ostringstream out(std::ios::binary);
    locations.Save(out);
    MissionLocationList loaded;
    std::istringstream in(out.str(), std::ios::binary);
    loaded.Load(in);
    const MissionLocation* post = loaded.Find("Guard Post");
    ASSERT_NE(post, nullptr);
    // The box of this location was never set. After loading it spans origin to origin, which does
    // not count as empty.
    EXPECT_FALSE(post->m_bbArea.IsEmpty());
    EXPECT_EQ(post->m_bbArea.min, Vertex3(0, 0, 0));
    EXPECT_EQ(post->m_bbArea.max, Vertex3(0, 0, 0));
    EXPECT_EQ(loaded.Find("Gate")->m_bbArea.max, Vertex3(10, 10, 2));

    const std::string bytes = out.str();
    MissionLocationList partial;
    // Dropping the last byte breaks just one record, yet the list must stay empty: records read
    // whole before the failure are not kept.
    std::istringstream cut(bytes.substr(0, bytes.size() - 1), std::ios::binary);
    EXPECT_THROW(partial.Load(cut), ZelError);
    EXPECT_EQ(partial.Size(), 0u);
}
