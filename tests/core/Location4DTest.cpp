/*
 * Checks a placement record that combines a matrix, a time base and rates of motion. The cases set
 * a position together with its time, add velocity or spin, and ask for a placement at another
 * time. GetPositionAt and GetMatrixAt work that out and leave the record alone, while Update and
 * Transform carry the record itself to the new time. Angles are in radians. The last case fixes
 * the byte layout that Write and Read share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "core/Location4D.h"
#include "core/ZelError.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Location4D Turned(float heading) {
    Location4D location;
    location.SetRotZ(heading);
    return location;
}

TEST(Location4DTest, NewRecordStandsAtTheOrigin) {
    const Location4D location;
    for (int t : {-1000, 0, 123456}) {
        EXPECT_EQ(location.GetPositionAt(t), Vertex3());
    }
    EXPECT_EQ(location.GetRotZ(), 0.0f);
    EXPECT_EQ(location.GetMatrix(), Matrix());
}

TEST(Location4DTest, PositionExtrapolatesBothWays) {
    Location4D location;
    location.SetPosition(Vertex3(1, 2, 3), 1000);
    location.velocity = Vertex3(0.01f, 0, 0);
    // The offset is velocity times the distance from the base time 1000: 0.01 * 500 = 5 gives x =
    // 6, and 0.01 * -500 gives x = -4.
    EXPECT_TRUE(location.GetPositionAt(1500).IsEqual(Vertex3(6, 2, 3)));
    EXPECT_TRUE(location.GetPositionAt(500).IsEqual(Vertex3(-4, 2, 3)));
}

TEST(Location4DTest, UpdateSpinsAboutZAndKeepsThePosition) {
    Location4D location;
    location.SetPosition(Vertex3(5, 5, 0), 200);
    location.spinZ = 0.001f;
    // A spin of 0.001 over 1571 time units turns the record by 1.571, close enough to pi/2 for the
    // 1e-3 tolerance.
    location.Update(200 + 1571);
    EXPECT_EQ(location.GetTime(), 1771);
    EXPECT_NEAR(location.GetMatrix().GetXAxis().x, 0.0f, 1e-3);
    EXPECT_NEAR(location.GetMatrix().GetXAxis().y, 1.0f, 1e-3);
    EXPECT_TRUE(location.GetPosition().IsEqual(Vertex3(5, 5, 0)));
}

TEST(Location4DTest, MatrixAtMatchesPositionAtAndLeavesTheRecord) {
    Location4D location;
    location.SetPosition(Vertex3(1, -2, 3), 40);
    location.velocity = Vertex3(0.5f, 0.25f, -0.125f);
    location.spinZ = 0.002f;
    location.spinX = -0.003f;
    const Location4D before = location;
    // The times fall before, on, just after and far after the base time 40. The comparison is
    // exact, so both methods must reach the same floats.
    for (int t : {0, 40, 41, 1000}) {
        Matrix at;
        location.GetMatrixAt(at, t);
        EXPECT_EQ(at.GetTranslation(), location.GetPositionAt(t)) << t;
    }
    EXPECT_EQ(location.GetMatrix(), before.GetMatrix());
    EXPECT_EQ(location.GetTime(), 40);
}

TEST(Location4DTest, SpinAboutOwnXTiltsTheUpAxis) {
    Location4D location;
    location.spinX = 0.001f;
    const Matrix at = location.GetMatrixAt(1571);
    EXPECT_NEAR(at.GetZAxis().y, -1.0f, 1e-3);  // up turned about +x towards -y
    EXPECT_NEAR(at.GetXAxis().x, 1.0f, 1e-6);
}

TEST(Location4DTest, Heading) {
    struct Case {
        float turn;
        float heading;
    };
    // Turns within pi/4 of zero come back signed, while others are brought into 0 to 2 pi. So
    // -pi/2 reads as 3 pi/2, and the last two rows sit on either side of the switch at -pi/4.
    const Case cases[] = {
        {0.0f, 0.0f},
        {kPi / 2, kPi / 2},
        {3 * kPi / 4, 3 * kPi / 4},
        {kPi, kPi},
        {-kPi / 2, 3 * kPi / 2},
        {-kPi / 4 + 0.01f, -0.775398f},  // small-angle branch keeps the sign
        {-kPi / 4 - 0.01f, 2 * kPi - kPi / 4 - 0.01f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Turned(c.turn).GetRotZ(), c.heading, 1e-4) << c.turn;
    }
}

TEST(Location4DTest, HeadingOfAnOverlongAxisIsAnAssertionFailure) {
    Location4D location;
    // The heading is only defined for an x axis of unit length. With a component of 2 it comes out
    // as not-a-number, which GetRotZ turns into a ZelError.
    location.matrix.SetXAxis(2, 1, 0);
    try {
        location.GetRotZ();
        FAIL() << "no error";
    } catch (const ZelError& error) {
        const std::string text = error.what();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the number after it open.
        EXPECT_EQ(text.rfind("Assertion failure: (!_isnan(rNewRotZ)) line: ", 0), 0u) << text;
    }
}

TEST(Location4DTest, SetRotZKeepsPositionAndDropsTilt) {
    Location4D location;
    location.SetPosition(Vertex3(5, 5, 0), 0);
    location.RotateLocalX(0.5f);
    location.SetRotZ(kPi);
    EXPECT_EQ(location.GetPosition(), Vertex3(5, 5, 0));
    EXPECT_TRUE(location.GetMatrix().GetXAxis().IsEqual(Vertex3(-1, 0, 0)));
    EXPECT_TRUE(location.GetMatrix().GetZAxis().IsEqual(Vertex3(0, 0, 1)));
}

TEST(Location4DTest, RotationsTurnAboutTheObjectsOwnPosition) {
    Location4D location;
    location.SetPosition(Vertex3(3, 4, 5), 0);
    location.RotateZ(kPi / 2);
    EXPECT_EQ(location.GetPosition(), Vertex3(3, 4, 5));
    EXPECT_TRUE(location.GetMatrix().GetXAxis().IsEqual(Vertex3(0, 1, 0)));
    location.RotateLocalX(kPi / 2);  // about the own x axis, now world +y
    EXPECT_EQ(location.GetPosition(), Vertex3(3, 4, 5));
    EXPECT_TRUE(location.GetMatrix().GetZAxis().IsEqual(Vertex3(1, 0, 0)));
}

TEST(Location4DTest, TransformCarriesPlacementAndMotion) {
    Location4D location;
    location.SetPosition(Vertex3(1, 0, 0), 100);
    location.velocity = Vertex3(0.01f, 0, 0);
    location.acceleration = Vertex3(0, 0.5f, 0);
    Matrix portal;
    portal.RotationZ(kPi / 2);
    portal.SetTranslation(10, 0, 0);
    // Over 100 time units the x position moves from 1 to 2. The portal turns (2, 0, 0) into (0, 2,
    // 0) and then adds (10, 0, 0). Acceleration adds nothing to the position, and both motion
    // vectors are turned but not shifted.
    location.Transform(portal, 200);
    EXPECT_EQ(location.GetTime(), 200);
    EXPECT_TRUE(location.GetPosition().IsEqual(Vertex3(10, 2, 0))) << location.GetPosition();
    EXPECT_TRUE(location.velocity.IsEqual(Vertex3(0, 0.01f, 0)));
    EXPECT_TRUE(location.acceleration.IsEqual(Vertex3(-0.5f, 0, 0)));
}

TEST(Location4DTest, RecordIs108BytesAndSkipsTheOwner) {
    Location4D location;
    location.roomId = 3;
    int ownerObject = 0;
    location.owner = &ownerObject;
    location.time = -2;
    location.spinZ = 1.0f;
    // This replaces the time of -2 set above. It does not apply the spin, so the matrix still
    // begins with exactly 1.0.
    location.SetPosition(Vertex3(7, 8, 9), 1234);
    location.velocity = Vertex3(0, 0, 2);
    location.nextUpdateTime = 0x01020304;

    std::ostringstream out;
    location.Write(out);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 108u);
    // Room id 3, four zero bytes although an owner is set, then 1234 = 0x04d2 with the low byte
    // first. The explicit length keeps the embedded zeros in the string.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x03\0\0\0\0\0\0\0\xd2\x04\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\0\0\x80\x3f", 4));
    EXPECT_EQ(bytes.substr(104, 4), std::string("\x04\x03\x02\x01", 4));

    Location4D read;
    std::istringstream in(bytes);
    read.Read(in);
    EXPECT_EQ(read.roomId, 3);
    EXPECT_EQ(read.owner, nullptr);
    EXPECT_EQ(read.time, 1234);
    EXPECT_EQ(read.matrix, location.matrix);
    EXPECT_EQ(read.velocity, Vertex3(0, 0, 2));
    EXPECT_EQ(read.nextUpdateTime, 0x01020304);

    // One missing byte at the end must leave the room id at 0, even though the id itself was
    // readable.
    std::istringstream shortIn(bytes.substr(0, 107));
    Location4D untouched;
    EXPECT_THROW(untouched.Read(shortIn), ZelError);
    EXPECT_EQ(untouched.roomId, 0);
}

}  // namespace
