/*
 * Follows a destroyable object through damage that changes its animation, the message its
 * destruction sends to the AI, removal or a lasting corpse, hits by laser bolts, and the snapshot
 * made of it. Each test builds a World and makes its objects from descriptions in that game's
 * cache. Objects registered with the world are hit directly through TakeHit, or by bolts that fly
 * while game time is run. Times are passed explicitly, so a check can name the exact moment at
 * which an animation holds.
 */
#include "actors/DestroyableObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actors/DestroyableDesc.h"
#include "actors/LaserDesc.h"
#include "actors/Projectile.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "link/AIHost.h"
#include "tests/actors/ProjectileTestWorld.h"

using projfix::World;

namespace {

// Collects what the game sends to the AI library.
class AIInbox {
public:
    // The sink captures this, so the inbox must stay where it was built. It takes ownership of
    // each message, which keeps them readable after the call that sent them.
    explicit AIInbox(Game& game) : host_(*game.GetAIHost()) {
        host_.SetMessageSink([this](std::unique_ptr<CAIMessage> message) {
            messages.push_back(std::move(message));
        });
    }
    // The sink has to go before the inbox does, or the host would keep a callback into a dead
    // object. An inbox must therefore be declared after its world, so that the host still exists
    // here.
    ~AIInbox() { host_.SetMessageSink({}); }

    std::vector<std::unique_ptr<CAIMessage>> messages;

private:
    AIHost& host_;
};

// The cast is unchecked, so the name must be that of a destroyable description. The caller hands
// the new object to the world and keeps only a plain pointer.
DestroyableObject* Crate(World& world, const char* name, const Vertex3& at, int32_t time) {
    auto* desc = static_cast<DestroyableDesc*>(world.game().Assets().GetDescription(name));
    return new DestroyableObject(desc, World::At(1, at), time, 0);
}

}  // namespace

TEST(DestroyableObject, DamageWalksThroughTheAnimationsThenItIsRemoved) {
    World world("crate-anims", "");
    ASSERT_TRUE(world.Loaded());
    AIInbox inbox(world.game());
    DestroyableObject* crate = Crate(world, "Crate.rof", {0, 0, 0}, 10);
    const int32_t id = world.Add(crate, 1, 10);

    struct Step {
        int damage;
        float hitsLeft;
        int animation;
    };
    // Hits 20 and four animations without a corpse: damage shows animations 1 to 3.
    const Step steps[] = {{0, 20, 1}, {10, 10, 2}, {5, 5, 3}};
    // The rows share one crate and must stay in order, as damage adds up: 20 - 10 leaves 10, then
    // 10 - 5 leaves 5. The zero row checks the untouched crate.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hitsLeft);
        if (step.damage != 0) {
            crate->TakeHit(world.game(), step.damage, crate, 20, 77);
        }
        EXPECT_EQ(crate->GetRemainingHits(), step.hitsLeft);
        EXPECT_EQ(crate->AnimationNumber(20), step.animation);
    }
    EXPECT_TRUE(inbox.messages.empty()) << "hits that leave it standing tell the AI nothing";

    // The remaining 5 hits minus 5 give exactly zero, which already counts as destroyed.
    crate->TakeHit(world.game(), 5, crate, 30, 77);
    EXPECT_TRUE(crate->IsDestroyed());
    EXPECT_EQ(crate->AnimationNumber(30), 4);
    EXPECT_EQ(crate->AnimationTime(35), 5) << "the last animation starts at the destruction";
    ASSERT_EQ(inbox.messages.size(), 1u);
    ASSERT_EQ(inbox.messages[0]->GetType(), NPC_KILLED);
    const auto& killed = static_cast<const CAIKilledMsg&>(*inbox.messages[0]);
    EXPECT_EQ(killed.GetNPCID(), id);
    EXPECT_EQ(killed.GetKillerID(), 77);
    EXPECT_EQ(killed.GetTime(), 30u);

    // Had this hit restarted the last animation at 31, its time at 35 would be 4 instead of 5.
    crate->TakeHit(world.game(), 50, crate, 31, 77);
    EXPECT_EQ(inbox.messages.size(), 1u) << "a second hit on the wreck sends nothing";
    EXPECT_EQ(crate->AnimationTime(35), 5);

    // Animation 4 has no frames here, so the removal is due at the destruction itself.
    world.RunUntil(31);
    EXPECT_EQ(world.game().Objects().FindObject(id), nullptr);
}

TEST(DestroyableObject, WithACorpseItFallsAndStays) {
    World world("crate-corpse", "");
    ASSERT_TRUE(world.Loaded());
    DestroyableObject* wreck = Crate(world, "Wreck.rof", {0, 0, 0}, 10);
    const int32_t id = world.Add(wreck, 1, 10);
    // With a corpse the damage animations are 1 and 2.
    wreck->TakeHit(world.game(), 10, wreck, 20, 0);
    EXPECT_EQ(wreck->AnimationNumber(20), 2);
    wreck->TakeHit(world.game(), 10, wreck, 40, 0);
    EXPECT_EQ(wreck->AnimationNumber(40), 3) << "falling while its animation lasts";
    EXPECT_EQ(wreck->AnimationNumber(41), 4) << "then lying";
    world.RunUntil(5000);
    EXPECT_EQ(world.game().Objects().FindObject(id), wreck);
}

TEST(DestroyableObject, BoltsHitItButNotThroughAWall) {
    World world("crate-bolts", "");
    ASSERT_TRUE(world.Loaded());
    auto* laser = static_cast<LaserDesc*>(world.game().Assets().GetDescription("Bolt.rof"));
    DestroyableObject* front = Crate(world, "Crate.rof", {-50, 0, 0}, 0);
    world.Add(front, 1, 0);
    // Room 1's wall at y = -100 stands between the bolt and this one.
    DestroyableObject* behind = Crate(world, "Crate.rof", {0, -120, 0}, 0);
    world.Add(behind, 1, 0);

    // Both bolts start at the origin at time 10. At speed 0.5 the first needs about 100 time units
    // to cover the 50 to the front crate; the second meets the wall after 200, short of the 240 it
    // would need to reach y = -120.
    world.Add(new LaserBolt(laser, World::At(1, {0, 0, 3}, {-0.5f, 0, 0}, 10), 10, 0), 1, 10);
    world.Add(new LaserBolt(laser, World::At(1, {0, 0, 3}, {0, -0.5f, 0}, 10), 10, 0), 1, 10);
    world.RunUntil(1000);
    EXPECT_EQ(front->GetRemainingHits(), 10.0f);
    EXPECT_EQ(behind->GetRemainingHits(), 20.0f);
    EXPECT_EQ(world.CountInRoom(1, LaserBolt::kType), 0);
}

TEST(DestroyableObject, ItsSnapshotIsCentredOnItsBox) {
    World world("crate-info", "", {{"BARE.ROF", "[Info]\nType=Destroyable\nHeight=6\n"}});
    ASSERT_TRUE(world.Loaded());
    DestroyableObject* crate = Crate(world, "Crate.rof", {10, 20, 0}, 0);
    world.Add(crate, 1, 0);
    crate->TakeHit(world.game(), 5, crate, 5, 0);
    std::unique_ptr<GameObjInfo> info(crate->MakeInfo(50));
    ASSERT_EQ(info->GetType(), GameObjInfo::kDestroyableType);
    EXPECT_EQ(static_cast<DestroyableInfo&>(*info).GetRemainingHits(), 15.0f);
    // The crate stands at z = 0, so the 3.5 is the height of its animation box's centre.
    EXPECT_EQ(info->GetPosition(), Vertex3(10, 20, 3.5f));
    EXPECT_EQ(info->GetTime(), 50);

    // A description without a model has no animation box: the upright box of its size.
    auto* bare = static_cast<DestroyableDesc*>(world.game().Assets().GetDescription("Bare.rof"));
    DestroyableObject plain(bare, World::At(1, {1, 2, 3}), 0, 9);
    std::unique_ptr<GameObjInfo> plainInfo(plain.MakeInfo(60));
    // Half the height of 6 is added to the object's z: 3 + 3 = 6, while x and y stay as placed.
    EXPECT_EQ(plainInfo->GetPosition(), Vertex3(1, 2, 6));
    EXPECT_EQ(plainInfo->GetTargetID(), 9);
}
