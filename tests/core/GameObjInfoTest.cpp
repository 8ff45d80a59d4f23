// Object snapshots handed to the AI library.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameObjInfo.h"

namespace {

// The time tells when the position held, and the velocity is distance per unit of that time.
// Together they give the place at any other moment.
Location4D MovingAt(int32_t room, const Vertex3& position, const Vertex3& velocity, int32_t time) {
    Location4D location;
    location.SetRoomID(room);
    location.SetPosition(position, time);
    location.velocity = velocity;
    return location;
}

TEST(GameObjInfoTest, PositionIsExtrapolatedToTheSnapshotTime) {
    const Location4D location = MovingAt(4, Vertex3(10, 0, 1), Vertex3(0.01f, 0, 0), 1000);
    // The snapshot is 500 later than the position, so x moves to 10 + 0.01 * 500 = 15, while the
    // velocity is passed on unchanged.
    GameObjInfo info(1500, 2.0f, 6.0f, location, 39, 12);
    // This kind reports 29 and keeps the given 39 apart as its object type. The character and the
    // destroyable below report the 31 and 54 they were given.
    EXPECT_EQ(info.GetType(), 29);
    EXPECT_EQ(info.GetObjectType(), 39);
    EXPECT_EQ(info.GetRoomID(), 4);
    EXPECT_TRUE(info.GetPosition().IsEqual(Vertex3(15, 0, 1)));
    EXPECT_EQ(info.GetVelocity(), Vertex3(0.01f, 0, 0));
    EXPECT_FLOAT_EQ(info.GetWidth(), 2.0f);
    EXPECT_FLOAT_EQ(info.GetHeight(), 6.0f);
    EXPECT_EQ(info.GetTargetID(), 12);
    EXPECT_EQ(info.GetCharacterState(), nullptr);
}

TEST(GameObjInfoTest, KindsAndTheirExtras) {
    CharacterState state;
    state.SetName("Corporal Vance");
    state.SetModelFile(std::string(100, 'm'));
    std::unique_ptr<GameObjInfo> character =
        std::make_unique<CharacterInfo>(0, 1, 2, Location4D(), 31, 0, state);
    EXPECT_EQ(character->GetType(), 31);
    // ASSERT stops the test here, because the next lines go through the pointer. A destroyable
    // answers null to the same call.
    ASSERT_NE(character->GetCharacterState(), nullptr);
    EXPECT_STREQ(character->GetCharacterState()->GetName(), "Corporal Vance");
    // The class is read back from the model file name, all 100 characters of it.
    EXPECT_EQ(character->GetCharacterState()->GetClass(), std::string(100, 'm'));

    std::unique_ptr<GameObjInfo> destroyable =
        std::make_unique<DestroyableInfo>(0, 1, 2, Location4D(), 54, 5, 3.5f);
    EXPECT_EQ(destroyable->GetType(), 54);
    EXPECT_EQ(destroyable->GetCharacterState(), nullptr);
    // The cast is valid because the object was made as a DestroyableInfo just above.
    EXPECT_FLOAT_EQ(static_cast<DestroyableInfo&>(*destroyable).GetRemainingHits(), 3.5f);
    // Both are deleted through the base here; the leak checker sees the copied texts go.
}

}  // namespace
