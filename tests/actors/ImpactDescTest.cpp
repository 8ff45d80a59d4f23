// The shards an impact scatters into the current level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/Projectile.h"
#include "core/GameRandom.h"
#include "level/Level.h"
#include "stream/Event.h"
#include "tests/actors/DescFixture.h"
#include "tests/support/GameTimeRunner.h"

namespace {

// Tolerance for the float comparisons on velocity and matrix axes; positions and times are
// compared exactly.
constexpr float kImpactTol = 1e-4f;

// Gives each test a loaded one-room level, an empty game-time queue and two shard descriptions:
// spark.rof, a laser that can be launched, and dud.rof, an impact that loads but cannot serve as a
// shard.
class ImpactShards : public DescFixture {
protected:
    void SetUp() override {
        DescFixture::SetUp();
        // The level start makes the default player from its description.
        roomfix::WriteTextFile("VXA_NCO.ROF", "[Info]\nType=Troop\n");
        roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom({}));
        game_->Loader().SetLevelFileName("single.zel");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        // Drops whatever the load queued in game time, so that Posted() and the Empty() checks see
        // nothing but shards.
        game_->GameTimeQueue().Clear();
        roomfix::WriteTextFile("spark.rof",
                               "[Info]\nType=Laser\n[Stats]\nSpeed=0.25\nLifeTime=300\n");
        roomfix::WriteTextFile("dud.rof", "[Info]\nType=Impact\n");
    }

    // The add-object events posted, in due order; the caller owns them.
    std::vector<std::unique_ptr<AddObjectEvent>> Posted() {
        std::vector<std::unique_ptr<AddObjectEvent>> events;
        for (auto& event : testsupport::TakeGameTimeEvents(*game_, 1 << 30)) {
            auto* add = dynamic_cast<AddObjectEvent*>(event.get());
            EXPECT_NE(add, nullptr);
            if (add == nullptr)
                continue;
            // Ownership passes to the typed pointer only once the cast has succeeded. An event of
            // another kind fails the test and stays with the taken list, which destroys it.
            event.release();
            events.emplace_back(add);
        }
        return events;
    }
};

// With TypeSelection=1 the shard number picks the type in turn, so of five shards over three
// types, 0 and 3 land on Type1. A missing or unsuitable description costs its own shard and leaves
// the others alone.
TEST_F(ImpactShards, StraightUpShardsOfTheSelectedTypesSkippingTheUnusable) {
    const auto& impact = LoadAs<ImpactDesc>(
        "hit.rof",
        "[Info]\nType=Impact\n[Stats]\nShardCount=5\nShardTypes=3\nType1=spark.rof\n"
        "Type2=gone.rof\nType3=dud.rof\nTypeSelection=1\nDispersion=1\n");
    // Learns the third value of the sequence, then rewinds. Two sparks that draw one yaw each
    // leave exactly that value next; a draw for a type, a pitch or a skipped shard would move the
    // sequence past it.
    GameRandom::Reset();
    GameRandom::Next();
    GameRandom::Next();
    const int32_t third = GameRandom::Next();
    GameRandom::Reset();

    impact.SpawnShards(*game_, 1, {5, 6, 7}, 1000);
    // Shards 0 and 3 are sparks; 1 has no file and 2, 4 are not laser descriptions.
    const auto events = Posted();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(GameRandom::Next(), third) << "one yaw draw per shard made";
    auto* spark = static_cast<LaserDesc*>(game_->Assets().FindDescription("spark.rof"));
    for (const auto& add : events) {
        EXPECT_EQ(add->GetDueTime(), 1000);
        EXPECT_EQ(add->GetFlags(), 0);
        // The spawn time 1000 plus the LifeTime of 300.
        EXPECT_EQ(add->GetRemovalTime(), 1300);
        EXPECT_EQ(add->GetRoom(), game_->GetLevel()->GetRoom(1));
        auto* bolt = dynamic_cast<LaserBolt*>(add->GetObject());
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->GetDescription(), spark);
        EXPECT_EQ(bolt->GetOwnerId(), 0);
        EXPECT_EQ(bolt->GetBirthTime(), 1000);
        const Location4D& where = bolt->GetLocation();
        EXPECT_EQ(where.GetRoomID(), 1);
        EXPECT_EQ(where.GetTime(), 1000);
        EXPECT_EQ(where.GetPosition(), Vertex3(5, 6, 7));
        // The whole Speed of 0.25 goes into z, since Dispersion=1 leaves the shard no sideways
        // spread.
        EXPECT_NEAR(where.velocity.z, 0.25f, kImpactTol);
        // Flying along its -y axis, with a right-handed frame.
        const Matrix& m = where.GetMatrix();
        EXPECT_NEAR(m.GetYAxis().z, -1.0f, kImpactTol);
        // Holds for both sparks although their yaw draws are separate, so the yaw does not turn
        // the frame of a vertical shard.
        EXPECT_NEAR(m.GetXAxis().x, 1.0f, kImpactTol);
        // The triple product is +1 for a right-handed frame and would be -1 for a mirrored one.
        EXPECT_NEAR(m.GetXAxis().Cross(m.GetYAxis()).Dot(m.GetZAxis()), 1.0f, kImpactTol);
    }
}

// Without TypeSelection the type is drawn too, even when there is just one to choose from. Four
// shards at three draws each use draws[0] to draws[11], which leaves draws[12] as the next value.
TEST_F(ImpactShards, RandomTypeYawAndPitchAreDrawnForEachShard) {
    const auto& impact = LoadAs<ImpactDesc>(
        "hit.rof", "[Info]\nType=Impact\n[Stats]\nShardCount=4\nType1=spark.rof\n");
    GameRandom::Reset();
    std::vector<int32_t> draws;
    for (int i = 0; i < 13; ++i)
        draws.push_back(GameRandom::Next());
    GameRandom::Reset();

    impact.SpawnShards(*game_, 1, {0, 0, 0}, 50);
    const auto events = Posted();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(GameRandom::Next(), draws[12]) << "type, yaw and pitch for each of four shards";

    // Shard 0: yaw from draw 1, pitch from draw 2.
    const float yaw = static_cast<float>(draws[1]) * 3.14159265f / 16384.0f;
    // The scale makes a draw of 16384 half a turn, so 8192 is a quarter turn.
    const float pitch = static_cast<float>(draws[2]) * 3.14159265f / 16384.0f;
    const Vertex3 first(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                        std::sin(pitch));
    // Counts matches instead of looking at events[0], because all four events are due at the same
    // time and the check should not rest on their order in the queue.
    int matches = 0;
    for (const auto& add : events) {
        const Location4D& where = add->GetObject()->GetLocation();
        EXPECT_NEAR(where.velocity.Length(), 0.25f, kImpactTol);
        // The forward axis (-y) is the flight direction.
        EXPECT_LT((where.GetMatrix().GetYAxis() + where.velocity * 4.0f).Length(), kImpactTol);
        // Multiplying by 4 undoes the Speed of 0.25 and gives a unit vector to compare with the
        // expected direction.
        matches += (where.velocity * 4.0f - first).Length() < 1e-3f;
    }
    EXPECT_EQ(matches, 1);
}

TEST_F(ImpactShards, NoShardTypesNoShardsAndNoLevelNoShards) {
    const auto& none = LoadAs<ImpactDesc>(
        "none.rof", "[Info]\nType=Impact\n[Stats]\nShardCount=4\nShardTypes=0\nTypeSelection=1\n");
    none.SpawnShards(*game_, 1, {0, 0, 0}, 50);
    EXPECT_TRUE(game_->GameTimeQueue().Empty());

    const auto& sparks =
        LoadAs<ImpactDesc>("s.rof", "[Info]\nType=Impact\n[Stats]\nType1=spark.rof\n");
    // The type is usable here, so the room number alone is what stops the shards.
    sparks.SpawnShards(*game_, 9, {0, 0, 0}, 50);  // no room 9
    EXPECT_TRUE(game_->GameTimeQueue().Empty());
}

}  // namespace
