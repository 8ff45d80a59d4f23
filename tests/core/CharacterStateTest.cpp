// Character state rules: health bands, postures, move modes, animation code, speed and scatter.
#include <gtest/gtest.h>

#include <string>

#include "core/CharacterState.h"

namespace {

TEST(CharacterStateTest, DefaultsMatchAFreshCharacter) {
    CharacterState s;
    EXPECT_EQ(s.GetTeam(), -1);
    EXPECT_EQ(s.GetSquad(), -1);
    EXPECT_STREQ(s.GetName(), CharacterState::kDefaultName);
    EXPECT_FLOAT_EQ(s.GetAccuracy(), 100.0f);
    EXPECT_FLOAT_EQ(s.GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(s.GetExperience(), 0.0f);
    EXPECT_EQ(s.GetSpeed(), 7);   // move mode, stopped
    EXPECT_EQ(s.GetStance(), 1);  // posture, standing
    EXPECT_EQ(s.GetHealthCode(), CharacterState::kOk);
    EXPECT_EQ(s.GetFiringStance(), CharacterState::kNormal);
}

TEST(CharacterStateTest, HealthPushesPostureDown) {
    CharacterState s;
    // 59 is just under 60, so a standing character is brought down to kneeling without any call to
    // SetPosture.
    s.SetHealth(59.0f, 10);
    EXPECT_EQ(s.GetPosture(), CharacterState::kKneel);
    EXPECT_EQ(s.GetHealthCode(), CharacterState::kHurt);

    // Refused while health is below 60, but the animation code is still refreshed.
    s.SetHealthCode(CharacterState::kOk);
    // Read as hex digits, 0x21170 is posture 2 (kneeling), health code 1 (set to ok just above),
    // firing stance 1 and move mode 7. The return value is the new code, and the time passed in,
    // 20, becomes the time of the change.
    EXPECT_EQ(s.SetPosture(CharacterState::kStand, 20), 0x21000 + 0x100 + 0x70);
    EXPECT_EQ(s.GetPosture(), CharacterState::kKneel);
    EXPECT_EQ(s.GetAnimChangeTime(), 20);

    s.SetHealth(31.0f, 30);
    EXPECT_EQ(s.GetPosture(), CharacterState::kProne);
    // The posture is the digit from bit 16 up, so the shift isolates it. At health 31 the wish to
    // fly is refused and prone stays.
    EXPECT_EQ(s.SetPosture(CharacterState::kFly, 40) >> 16, CharacterState::kProne);

    s.SetHealth(0.0f, 50);
    EXPECT_EQ(s.GetHealthCode(), CharacterState::kDead);
    EXPECT_EQ(s.GetAnimCode(), 0x33000);  // prone, dead: no stance or move digits
}

TEST(CharacterStateTest, AnimationCodeDigits) {
    struct Case {
        int32_t posture, healthCode, stance, moveMode, code;
    };
    // The digits of a code are posture, health code, firing stance and move mode, followed by a 0.
    // Hurt (2) with firing stance 2 shows as 1, giving 0x11240. Health codes 4 and 5 blank the
    // stance and move digits, as in 0x14000 and 0x35000.
    const Case cases[] = {
        {1, 1, 1, 7, 0x11170}, {2, 2, 1, 4, 0x22140}, {1, 2, 2, 4, 0x11240},  // firing shows ok
        {1, 4, 2, 4, 0x14000}, {3, 5, 1, 1, 0x35000},
    };
    for (const Case& c : cases) {
        CharacterState s;
        // The health code is set after the move mode, because a hurt character asking for mode 4
        // would get 2 and the expected digit 4 would be lost. UpdateAnimCode then builds the code
        // from the fields as they stand.
        s.SetPosture(c.posture, 0);
        s.SetFiringStance(c.stance);
        s.SetMoveMode(c.moveMode, 0);
        s.SetHealthCode(c.healthCode);
        s.UpdateAnimCode(5);
        EXPECT_EQ(s.GetAnimCode(), c.code) << std::hex << c.code;
    }
}

TEST(CharacterStateTest, MoveModeFollowsHealth) {
    CharacterState s;
    s.SetMoveMode(4, 0);
    EXPECT_EQ(s.GetMoveMode(), 4);
    s.SetHealth(70.0f, 0);  // hurt
    // Hurt turns 4 into 2 but leaves 3 as it is, so this is not a plain upper limit on the mode.
    s.SetMoveMode(4, 0);
    EXPECT_EQ(s.GetMoveMode(), 2);
    s.SetMoveMode(3, 0);
    EXPECT_EQ(s.GetMoveMode(), 3);
    // In these three states even mode 1 becomes 7, the stopped mode.
    for (int32_t code : {CharacterState::kDead, CharacterState::kHit, CharacterState::kDying}) {
        s.SetHealthCode(code);
        s.SetMoveMode(1, 0);
        EXPECT_EQ(s.GetMoveMode(), 7);
    }
}

TEST(CharacterStateTest, MoveSpeedBands) {
    CharacterState s;
    // At health 100 and standing no factor applies, so this is the base speed: 150 times a rate
    // for the mode, for mode 1 150 * 0.000025 = 0.00375. Mode 6 comes out negative, modes 7 and 0
    // exactly zero.
    EXPECT_NEAR(s.GetMoveSpeed(1), 0.00375f, 1e-7f);
    EXPECT_NEAR(s.GetMoveSpeed(3), 150 * 0.000095f, 1e-7f);
    EXPECT_NEAR(s.GetMoveSpeed(6), 150 * -0.00005f, 1e-7f);
    EXPECT_EQ(s.GetMoveSpeed(7), 0.0f);
    EXPECT_EQ(s.GetMoveSpeed(0), 0.0f);

    struct Case {
        float health, factor;
    };
    // The points fit 0.6 + 0.4 * (99 - health) / 39 from 98 to 60, and 0.5 + 0.1 * (60 - health) /
    // 28 from 59 to 32. Within a band the speed thus rises as health falls, and it jumps down
    // between 60 and 59. Health 20 lies below both bands and has factor 1.
    for (const Case& c : {Case{98, 0.6f + 0.4f / 39}, Case{60, 1.0f}, Case{59, 0.5f + 0.1f / 28},
                          Case{32, 0.6f}, Case{20, 1.0f}}) {
        CharacterState banded;
        banded.SetHealth(c.health, 0);
        // Prone is a posture that low health still permits, so the same factor of 0.4 holds for
        // all five cases.
        banded.SetPosture(CharacterState::kProne, 0);
        EXPECT_NEAR(banded.GetMoveSpeed(1), 0.00375f * c.factor * 0.4f, 1e-7f) << c.health;
    }
    s.SetPosture(CharacterState::kProne, 0);
    EXPECT_NEAR(s.GetMoveSpeed(1), 0.0015f, 1e-7f);
    s.SetPosture(CharacterState::kKneel, 0);
    EXPECT_NEAR(s.GetMoveSpeed(1), 0.00375f * 0.7f, 1e-7f);
}

TEST(CharacterStateTest, ScatterAim) {
    CharacterState s;
    // Scatter grows as accuracy falls: 50 * 0.0075 * 0.02 = 0.0075 at accuracy 50, and 50 * 0.02 *
    // 0.02 = 0.02 at 0.
    s.SetAccuracy(50.0f);
    EXPECT_NEAR(s.GetScatterMagnitude(), 50 * 0.0075f * 0.02f, 1e-7f);
    s.SetAccuracy(0.0f);
    EXPECT_NEAR(s.GetScatterMagnitude(), 50 * 0.02f * 0.02f, 1e-7f);

    // Centre draws leave the aim alone, whatever the length.
    Vertex3 aim(0, -3, 0);
    s.ScatterAim(aim, 16384, 16384);
    EXPECT_TRUE(aim.IsEqual(Vertex3(0, -3, 0)));

    // An off-centre draw turns a horizontal aim sideways (reference axis z) and keeps its
    // length scale; a steep aim uses the y axis as reference.
    Vertex3 flat(1, 0, 0);
    // 16384 is the centre of a draw and 32767 one far end. With the second draw centred the aim
    // moves along the side direction alone, so z stays exactly 0.
    s.ScatterAim(flat, 32767, 16384);
    EXPECT_NEAR(flat.x, 1.0f, 1e-6f);
    EXPECT_LT(flat.y, -0.1f);  // side = (1,0,0) x (0,0,1) = (0,-1,0)
    EXPECT_EQ(flat.z, 0.0f);
    Vertex3 steep(0, 0, 2);
    // This aim is parallel to the z axis, and a cross product with z would be the zero vector,
    // giving no side direction at all.
    s.ScatterAim(steep, 32767, 16384);
    EXPECT_LT(steep.x, -0.1f);  // side = (0,0,1) x (0,1,0) = (-1,0,0)
}

TEST(CharacterStateTest, NameIsCutTo127Characters) {
    CharacterState s;
    // With its terminating zero a name takes at most 128 bytes; the rest is dropped without an
    // error.
    s.SetName(std::string(200, 'n'));
    EXPECT_EQ(std::string(s.GetName()), std::string(127, 'n'));
}

}  // namespace
