// Descriptions and object files as a mission author may get them wrong: each is refused with a
// text that names the file and the key, or plays on, and never hangs or overflows the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <sstream>
#include <string>

#include "actors/Character.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/MotionEvents.h"
#include "actors/ObjectsIn.h"
#include "actors/Projectile.h"
#include "actors/TroopDesc.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "tests/actors/ProjectileTestWorld.h"
#include "tests/support/GameTimeRunner.h"

using projfix::World;

namespace {

std::string ErrorOf(World& world, const std::string& name) {
    try {
        world.game().Assets().GetDescription(name);
    } catch (const ZelError& error) {
        return error.what();
    }
    return "";
}

// The ids of the shards that live in the world's rooms.
std::set<int32_t> ShardIds(World& world) {
    std::set<int32_t> ids;
    for (int n = 1; n <= 3; ++n) {
        for (WorldObject* object : ObjectsIn(world.room(n))) {
            const auto* bolt = dynamic_cast<const LaserBolt*>(object);
            if (bolt != nullptr && bolt->IsShard())
                ids.insert(bolt->GetId());
        }
    }
    return ids;
}

int CountShards(World& world) {
    return static_cast<int>(ShardIds(world).size());
}

}  // namespace

TEST(BadDescriptions, AreRefusedNamingTheFilesAndKeys) {
    World world(
        "bad-descriptions", "",
        {{"SELF.ROF", "[Info]\nType=Troop\n[Weapons]\n1=Self.rof\n"},
         {"ARMED.ROF", "[Info]\nType=Troop\n[Weapons]\n1=TroopGun.rof\n"},
         {"TROOPGUN.ROF", "[Info]\nType=Troop\n[Weapons]\n1=Armed.rof\n"},
         {"BURST.ROF", "[Info]\nType=Weapon\n[Stats]\nNumModes=1\n[Mode1]\nNumLaunchs=5000\n"},
         {"MANY.ROF", "[Info]\nType=Weapon\n[Stats]\nNumLaunchs=4097\n"}});
    ASSERT_TRUE(world.Loaded());
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Self.rof", "Descriptions name each other in a loop: SELF.ROF -> SELF.ROF."},
        {"Armed.rof",
         "Descriptions name each other in a loop: ARMED.ROF -> TROOPGUN.ROF -> ARMED.ROF."},
        {"Burst.rof", "BURST.ROF: Bad description ([Mode1] NumLaunchs 5000 above 4096)"},
        {"Many.rof", "MANY.ROF: Bad description ([Stats] NumLaunchs 4097 above 4096)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(world, c.name), c.text);
        // A refused description is not kept: asking again gives the same answer.
        EXPECT_EQ(ErrorOf(world, c.name), c.text);
    }
}

TEST(BadDescriptions, AnObjectPositionMayHaveANoteAfterItsNumbers) {
    World world("lob-note",
                "[Room1]\nObjCount=1\nType1=Crate.rof\nPos1=1.5 -2 0.25 ; by the door\n");
    ASSERT_TRUE(world.Loaded());
    world.RunRealTime();
    ASSERT_EQ(world.room(1).Objects().size(), 1u);
    EXPECT_EQ(ObjectsIn(world.room(1)).front()->GetLocation().GetPosition(),
              Vertex3(1.5f, -2.0f, 0.25f));
}

TEST(BadDescriptions, ShardsOfAnImpactScatterNoShardsOfTheirOwn) {
    // A spark without Impact=None takes the default impact, which scatters four more sparks.
    World world("spark-impact", "",
                {{"SPARK.ROF", "[Info]\nType=Laser\n[Stats]\nSpeed=0.02\nLifeTime=300\n"},
                 {"LASERIMPACT.ROF",
                  "[Info]\nType=Impact\n[Stats]\nShardCount=4\nShardTypes=1\nType1=Spark.rof\n"},
                 {"SHOT.ROF", "[Info]\nType=Laser\n[Stats]\nSpeed=0.5\n"}});
    ASSERT_TRUE(world.Loaded());
    auto* shot = static_cast<LaserDesc*>(world.game().Assets().GetDescription("Shot.rof"));
    world.Add(new LaserBolt(shot, World::At(1, {0, 90, 50}, {0, 0.5f, 0}), 0, 5), 1, 0, 10000);
    // The sparks start against the wall and end at once: shards of shards would come due at
    // the same time without end. Every event is counted, and every shard seen after each.
    int events = 0;
    std::set<int32_t> seen;
    testsupport::RunEachGameTimeEvent(world.game(), 2000, [&] {
        const std::set<int32_t> now = ShardIds(world);
        seen.insert(now.begin(), now.end());
        EXPECT_LE(seen.size(), 4u) << "shards of shards";
        EXPECT_LT(++events, 100000) << "a chain of impacts that never ends";
        return seen.size() <= 4u && events < 100000;
    });
    EXPECT_EQ(seen.size(), 4u) << "the shot's own impact scatters its four sparks";
    EXPECT_EQ(CountShards(world), 0);
}

TEST(BadDescriptions, LiveShardsStayUnderTheirCap) {
    World world("shard-cap", "",
                {{"DUST.ROF",
                  "[Info]\nType=Laser\n[Stats]\nSpeed=0.0001\nLifeTime=100000\n"
                  "Impact=None\n"},
                 {"CLOUD.ROF",
                  "[Info]\nType=Impact\n[Stats]\nShardCount=200\nShardTypes=1\n"
                  "Type1=Dust.rof\n"}});
    ASSERT_TRUE(world.Loaded());
    auto* cloud = static_cast<ImpactDesc*>(world.game().Assets().GetDescription("Cloud.rof"));
    for (int i = 0; i < 3; ++i) {
        cloud->SpawnShards(world.game(), 1, Vertex3(0, 0, 50), 10 * i);
        world.RunUntil(10 * i + 1);
    }
    EXPECT_EQ(ImpactDesc::CountLiveShards(world.game()), ImpactDesc::kMaxLiveShards);
}

TEST(BadDescriptions, TimesAtTheLimitsSaturate) {
    World world("time-limits", "",
                {{"FOREVER.ROF",
                  "[Info]\nType=Laser\n[Stats]\nSpeed=0.001\nLifeTime=2147483647\n"
                  "Impact=None\n"},
                 {"LASTING.ROF",
                  "[Info]\nType=Impact\n[Stats]\nShardCount=1\nShardTypes=1\n"
                  "Type1=Forever.rof\n"}});
    ASSERT_TRUE(world.Loaded());
    auto* impact = static_cast<ImpactDesc*>(world.game().Assets().GetDescription("Lasting.rof"));
    // The life time is added to a late game time: the removal saturates instead of wrapping.
    // The game is already that late, so the run below steps through ten frames, not 2^31.
    world.game().Clock().SetFrameTime(INT_MAX - 1000);
    impact->SpawnShards(world.game(), 1, Vertex3(0, 0, 50), INT_MAX - 1000);
    world.RunUntil(INT_MAX - 990);
    EXPECT_EQ(CountShards(world), 1);
}

TEST(BadDescriptions, ACharacterWiderThanItsRoomDoesNotHangTheGame) {
    World world("wide-troop", "[Room1]\nObjCount=1\nType1=Giant.rof\nPos1=0 0 1\n",
                {{"GIANT.ROF",
                  "[Info]\nType=Troop\nWidth=300\nHeight=7\n[Weapons]\n1=Bolt.rof\n"
                  "[Stats]\nNumRooms=1\nNumAnims=0\n[Room1]\nRoom=model.zel\n"}});
    ASSERT_TRUE(world.Loaded());
    // The run folder's physics: collisions on, gravity pulling the giant into the floor.
    world.game().Prefs().SetFlag(kPrefCollision, true);
    world.game().Prefs().SetDouble(kPrefGravity, 0.0001);
    world.game().Prefs().SetDouble(kPrefDrag, 0.004);
    world.RunRealTime();
    ASSERT_EQ(world.room(1).Objects().size(), 1u);
    // It is told to walk.
    const int32_t giant = ObjectsIn(world.room(1)).front()->GetId();
    world.game().GameTimeQueue().Post(10, MakeEvent<SetVelocityEvent>(giant, Vertex3(0.01f, 0, 0)));
    // Every event due in the first second, counted: a check that comes due at the same time
    // again and again would never let this end.
    int events = 0;
    testsupport::RunEachGameTimeEvent(world.game(), 1000, [&] {
        EXPECT_LT(++events, 100000) << "a chain of events that never ends";
        return events < 100000;
    });
}
