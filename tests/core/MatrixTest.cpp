/*
 * Pins down the conventions of a matrix of three rows and four columns: where axes and translation
 * are stored, which way rotations turn, and in which order products apply. Points are transformed
 * as columns, so the right-hand factor acts first and the in-place rotations multiply from the
 * left. Further cases cover inverses, including those of singular input, and the text and binary
 * stream forms. Rotated results are compared within a tolerance, stored values exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <string>

#include "core/Matrix.h"
#include "core/ZelError.h"

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// Compares element by element, so a failure names the index; in storage order, index 3 is the x
// translation.
void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

Matrix RotationWithTranslation() {
    Matrix m;
    m.RotationAxis(Vertex3(1, 2, 3), 0.7f);
    m.SetTranslation(4, -5, 6);
    return m;
}

TEST(MatrixTest, LayoutOfAxesAndTranslation) {
    const Matrix m(Vertex3(1, 2, 3), Vertex3(4, 5, 6), Vertex3(7, 8, 9), Vertex3(10, 11, 12));
    // Storage runs row by row: the first row holds the x components of the three axes and then of
    // the translation.
    const float expected[12] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.m[i], expected[i]);
    EXPECT_EQ(m.GetXAxis(), Vertex3(1, 2, 3));
    EXPECT_EQ(m.GetZAxis(), Vertex3(7, 8, 9));
    EXPECT_EQ(m.GetTranslation(), Vertex3(10, 11, 12));
    // A point gets the translation as well, (1 + 10, 2 + 11, 3 + 12), while RotateVector leaves it
    // out and returns the bare y axis.
    EXPECT_EQ(m.TransformPoint(Vertex3(1, 0, 0)), Vertex3(11, 13, 15));
    EXPECT_EQ(m.RotateVector(Vertex3(0, 1, 0)), Vertex3(4, 5, 6));
    EXPECT_EQ(Matrix(), Matrix().SetIdentity());
    EXPECT_EQ(Matrix().TranslationV(Vertex3(1, 2, 3)).TransformPoint(Vertex3(1, 1, 1)),
              Vertex3(2, 3, 4));
}

TEST(MatrixTest, RotationsTurnCounterClockwise) {
    Matrix z;
    z.RotationZ(kPiF / 2);
    EXPECT_TRUE(z.TransformPoint(Vertex3(1, 0, 0)).IsEqual(Vertex3(0, 1, 0)));
    Matrix axis;
    axis.RotationAxis(Vertex3(0, 0, 5), kPiF / 2);  // the axis is normalised first
    ExpectNear(axis, z);
    axis.RotationAxis(Vertex3(1, 0, 0), kPiF / 2);
    EXPECT_TRUE(axis.TransformPoint(Vertex3(0, 1, 0)).IsEqual(Vertex3(0, 0, 1)));
}

TEST(MatrixTest, RotateZTurnsTheTranslationToo) {
    Matrix m;
    m.SetTranslation(1, 0, 0);
    // The rotation multiplies from the left, so the offset (1, 0, 0) swings to (0, 1, 0) with the
    // axes. Callers that want to turn in place must restore the translation themselves.
    m.RotateZ(kPiF / 2);
    EXPECT_TRUE(m.GetTranslation().IsEqual(Vertex3(0, 1, 0)));
    EXPECT_TRUE(m.GetXAxis().IsEqual(Vertex3(0, 1, 0)));
}

TEST(MatrixTest, RotateAxisPremultiplies) {
    Matrix m;
    m.SetTranslation(0, 1, 0);
    m.RotateAxis(Vertex3(1, 0, 0), kPiF / 2);
    EXPECT_TRUE(m.GetTranslation().IsEqual(Vertex3(0, 0, 1)));
}

TEST(MatrixTest, ProductAppliesTheRightOperandFirst) {
    Matrix move;
    move.TranslationV(Vertex3(10, 0, 0));
    Matrix turn;
    turn.RotationZ(kPiF / 2);
    // Turning first gives (0, 1, 0) and then (10, 1, 0). Moving first gives (11, 0, 0) and then
    // (0, 11, 0).
    EXPECT_TRUE((move * turn).TransformPoint(Vertex3(1, 0, 0)).IsEqual(Vertex3(10, 1, 0)));
    EXPECT_TRUE((turn * move).TransformPoint(Vertex3(1, 0, 0)).IsEqual(Vertex3(0, 11, 0)));
}

TEST(MatrixTest, InversesAgreeAndUndoTheTransform) {
    const Matrix m = RotationWithTranslation();
    ExpectNear(m.Inverse(), m.RigidInverse());
    ExpectNear(m * m.Inverse(), Matrix());
    ExpectNear(m.RigidInverse() * m, Matrix());

    // The axes are stretched and skewed, so only the general Inverse is tried here. The
    // determinant is 2 * 4 * 0.5 = 4.
    Matrix scaled(Vertex3(2, 0, 0), Vertex3(0, 4, 0), Vertex3(1, 0, 0.5f), Vertex3(1, 2, 3));
    EXPECT_FLOAT_EQ(scaled.Determinant3(), 4.0f);
    const Vertex3 p(3, -2, 7);
    EXPECT_TRUE(scaled.Inverse().TransformPoint(scaled.TransformPoint(p)).IsEqual(p));
}

TEST(MatrixTest, SingularInverseReportsOnceAndNeverGivesNaN) {
    Matrix singular;
    // A zero axis makes the determinant 0. The result is then the identity, without the
    // translation, and the captured text is compared whole, so a second report would fail.
    singular.SetXAxis(0, 0, 0);
    singular.SetTranslation(1, 2, 3);
    testing::internal::CaptureStdout();
    const Matrix inverse = singular.Inverse();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Non-singular matrix, no inverse!\n");
    for (float value : inverse.m)
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(inverse, Matrix());

    Matrix notANumber;
    // Ordered comparisons with NaN are false, so a plain "smaller than" test on the determinant
    // would not catch this input.
    notANumber.m[5] = NAN;
    testing::internal::CaptureStdout();
    const Matrix nanInverse = notANumber.Inverse();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Non-singular matrix, no inverse!\n");
    for (float value : nanInverse.m)
        EXPECT_FALSE(std::isnan(value));
}

TEST(MatrixTest, NearlySingularInverseReportsButStillDivides) {
    // The determinant is about 1e-6: small enough to be reported, yet not zero, so the division
    // still happens and 0.001 inverts to 1000.
    Matrix tiny(Vertex3(0.001f, 0, 0), Vertex3(0, 0.001f, 0), Vertex3(0, 0, 1), Vertex3());
    testing::internal::CaptureStdout();
    const Matrix inverse = tiny.Inverse();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Non-singular matrix, no inverse!\n");
    EXPECT_NEAR(inverse.m[0], 1000.0f, 0.01f);
}

TEST(MatrixTest, DivisionByZeroLeavesTheMatrix) {
    const Matrix m = RotationWithTranslation();
    // A zero divisor returns the matrix unchanged instead of infinities. Otherwise the translation
    // is divided too: 4 / 2 = 2.
    EXPECT_EQ(m / 0.0f, m);
    EXPECT_FLOAT_EQ((m / 2.0f).m[3], 2.0f);
}

TEST(MatrixTest, TextForm) {
    Matrix m;
    m.SetTranslation(1.5f, -2, 1234567.0f);
    std::ostringstream text;
    // The matrix ignores the stream's fixed format and prints six significant digits padded to
    // nine characters. A longer number such as 1.23457e+06 widens its column and is not cut.
    text << std::fixed << std::setprecision(2) << m;
    EXPECT_EQ(text.str(),
              "        1,        0,        0,      1.5\n"
              "        0,        1,        0,       -2\n"
              "        0,        0,        1,1.23457e+06\n");
    text.str("");
    text << 0.25f;  // the stream's own format is restored
    EXPECT_EQ(text.str(), "0.25");
}

TEST(MatrixTest, StreamFormIsFortyEightBytesInStorageOrder) {
    Matrix m;
    for (int i = 0; i < 12; ++i)
        m.m[i] = static_cast<float>(i + 1);
    std::ostringstream out;
    m.Write(out);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 48u);
    // 1.0f = 0x3f800000, 12.0f = 0x41400000, little-endian.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x80\x3f", 4));
    EXPECT_EQ(bytes.substr(44, 4), std::string("\x00\x00\x40\x41", 4));

    std::istringstream in(bytes);
    Matrix read;
    read.Read(in);
    EXPECT_EQ(read, m);

    // A stream one byte short must throw and leave the target at its identity, with none of the 47
    // bytes showing up in it.
    std::istringstream shortIn(bytes.substr(0, 47));
    Matrix untouched;
    EXPECT_THROW(untouched.Read(shortIn), ZelError);
    EXPECT_EQ(untouched, Matrix());
}

}  // namespace
