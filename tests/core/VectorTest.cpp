/*
 * Checks the vector types from plain arithmetic up to the geometry built on them: segment
 * intersection in two and three dimensions and the triangle normal. Equality by operator is exact
 * and IsEqual allows a small tolerance, so computed results use the second and values that floats
 * hold exactly use the first. Degenerate input (zero length, division by zero, parallel segments)
 * must give a defined result, not NaN. The stream tests fix the byte layout, then read the same
 * bytes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "core/ZelError.h"

namespace {

// Takes ints so that values above 0x7f can be listed without a narrowing error, and appends one by
// one so that zero bytes do not end the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(Vertex3Test, ExactAndToleranceComparisons) {
    const Vertex3 a(1, 2, 3);
    // The tolerance applies to each component and lies between 0.000009 and 0.00002. The exact
    // operators below see even the smaller difference.
    EXPECT_TRUE(a.IsEqual(Vertex3(1.000009f, 2, 3)));
    EXPECT_FALSE(a.IsEqual(Vertex3(1.00002f, 2, 3)));
    EXPECT_FALSE(a.IsEqual(Vertex3(1, 2, 2.99998f)));
    EXPECT_FALSE(a == Vertex3(1.000009f, 2, 3));
    EXPECT_TRUE(a != Vertex3(1.000009f, 2, 3));
    EXPECT_TRUE(a.Differs(Vertex3(1, 2, 3.5f)));
    EXPECT_FALSE(a.Differs(Vertex3(1, 2, 3)));
}

TEST(Vertex3Test, Arithmetic) {
    const Vertex3 a(1, 2, 3);
    const Vertex3 b(4, -5, 6);
    EXPECT_EQ(a + b, Vertex3(5, -3, 9));
    EXPECT_EQ(a - b, Vertex3(-3, 7, -3));
    EXPECT_EQ(a.Negated(), Vertex3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vertex3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vertex3(2, 4, 6));
    EXPECT_EQ(a / 2.0f, Vertex3(0.5f, 1, 1.5f));
    EXPECT_FLOAT_EQ(a.Dot(b), 4 - 10 + 18);
    EXPECT_EQ(Vertex3(1, 0, 0).Cross(Vertex3(0, 1, 0)), Vertex3(0, 0, 1));
    EXPECT_EQ(a.Cross(b), Vertex3::Cross(a, b));
    // Works out to (27, 6, -13). The mixed signs would reveal a swapped term that the unit axes
    // above might hide.
    EXPECT_EQ(a.Cross(b), Vertex3(2 * 6 - (-5) * 3, 3 * 4 - 6 * 1, 1 * (-5) - 2 * 4));
    EXPECT_FLOAT_EQ(Vertex3(3, 4, 0).Length(), 5.0f);
    EXPECT_FLOAT_EQ(Vertex3(3, 4, 0).LengthSquared(), 25.0f);
    EXPECT_FLOAT_EQ(Vertex3(1, 1, 1).Distance(Vertex3(4, 5, 1)), 5.0f);

    Vertex3 v(1, 2, 3);
    // The compound operators return the updated vector, and each line goes on from the result of
    // the one before.
    EXPECT_EQ(v += Vertex3(1, 1, 1), Vertex3(2, 3, 4));
    EXPECT_EQ(v *= 2.0f, Vertex3(4, 6, 8));
    EXPECT_EQ(v /= 2.0f, Vertex3(2, 3, 4));
    EXPECT_EQ(v, Vertex3(2, 3, 4));
}

TEST(Vertex3Test, DivisionByZeroLeavesTheVector) {
    Vertex3 v(1, 2, 3);
    // A zero divisor is ignored and the operand comes back unchanged, in both the plain and the
    // compound form.
    EXPECT_EQ(v / 0.0f, v);
    v /= 0.0f;
    EXPECT_EQ(v, Vertex3(1, 2, 3));
}

TEST(Vertex3Test, NormalizeKeepsZeroAndNonFiniteVectors) {
    // A vector of length zero has no direction, so it stays as it is in place of a division by
    // zero.
    EXPECT_EQ(Vertex3().Normalize(), Vertex3());
    Vertex3 zero;
    EXPECT_EQ(zero.NormalizeSelf(), Vertex3());
    EXPECT_EQ(zero, Vertex3());

    const Vertex3 v(0, 3, 4);
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    EXPECT_TRUE(v.Normalize().IsEqual(Vertex3(0, 0.6f, 0.8f)));
    EXPECT_EQ(v, Vertex3(0, 3, 4));  // Normalize leaves its operand alone
    Vertex3 w = v;
    w.NormalizeSelf();
    EXPECT_TRUE(w.IsEqual(Vertex3(0, 0.6f, 0.8f)));

    const Vertex3 huge(INFINITY, 0, 0);
    EXPECT_EQ(huge.Normalize(), huge);
    // NaN is unequal to itself, so this case cannot be compared with the original as the infinite
    // one is.
    const Vertex3 notANumber(NAN, 1, 1);
    EXPECT_TRUE(std::isnan(notANumber.Normalize().x));  // unchanged, no crash
}

TEST(Vertex3Test, ComponentAccessAndSetters) {
    Vertex3 v;
    EXPECT_EQ(v.Set(1, 2, 3), Vertex3(1, 2, 3));
    v.SetXYZ(4, 5, 6);
    EXPECT_EQ(v.Init(7, 8, 9), Vertex3(7, 8, 9));
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(v.Get(1), 8);
    v[2] = 10;
    EXPECT_EQ(v.GetZ(), 10);
    EXPECT_EQ(v.X() + v.GetY(), 15);
    // Valid indices are 0 to 2. Both the operator and Get check them.
    EXPECT_THROW(v[3], ZelError);
    EXPECT_THROW(v.Get(-1), ZelError);
    EXPECT_EQ(v.Clear(), Vertex3());
    Vertex3 copy;
    copy.CopyFrom(Vertex3(1, 1, 2));
    EXPECT_EQ(copy.Copy(), Vertex3(1, 1, 2));
}

TEST(Vertex3Test, TextForm) {
    std::ostringstream text;
    text << Vertex3(1, 2.5f, -3);
    EXPECT_EQ(text.str(), "(1,2.5,-3)");
}

TEST(Vertex3Test, StreamFormIsTwelveLittleEndianBytes) {
    std::ostringstream out;
    Vertex3(1.0f, -2.0f, 0.5f).Write(out);
    // Each float is written lowest byte first: 1.0 is 0x3f800000 and becomes 0, 0, 0x80, 0x3f.
    EXPECT_EQ(out.str(), Bytes({0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0, 0, 0, 0, 0x3f}));

    std::istringstream in(out.str());
    Vertex3 read;
    read.Read(in);
    EXPECT_EQ(read, Vertex3(1.0f, -2.0f, 0.5f));
}

TEST(Vertex3Test, ShortReadThrowsAndKeepsTheValue) {
    // Six bytes hold a whole first float, 1.0, and half of the second. That x is still 7
    // afterwards shows that nothing is stored until all three components have been read.
    std::istringstream in(Bytes({0, 0, 0x80, 0x3f, 0, 0}));
    Vertex3 v(7, 8, 9);
    EXPECT_THROW(v.Read(in), ZelError);
    EXPECT_EQ(v, Vertex3(7, 8, 9));
}

TEST(Vertex2Test, StreamFormIsEightLittleEndianBytes) {
    std::ostringstream out;
    Vertex2(2.0f, -1.0f).Write(out);
    EXPECT_EQ(out.str(), Bytes({0, 0, 0, 0x40, 0, 0, 0x80, 0xbf}));
    std::istringstream in(out.str());
    Vertex2 v;
    v.Read(in);
    EXPECT_EQ(v, Vertex2(2.0f, -1.0f));

    // Three bytes do not fill even one float.
    std::istringstream shortIn(Bytes({1, 2, 3}));
    EXPECT_THROW(v.Read(shortIn), ZelError);
}

struct Segments2DCase {
    const char* name;
    Vertex2 a1, a2, b1, b2;
    bool meets;
    // Looked at only when the segments meet, so the other rows leave it at its default.
    Vertex2 at;
};

TEST(IntersectSegments2DTest, Cases) {
    // Parallel segments count as not meeting, even when they overlap. In the last row the lines
    // cross at (1.25, 1.25), past the end (1, 1), although the bounding boxes overlap, so a box
    // test alone could not reject it.
    const Segments2DCase cases[] = {
        {"right angles", {-1, 0}, {1, 0}, {0, -1}, {0, 1}, true, {0, 0}},
        {"vertical first segment", {0, -1}, {0, 1}, {-1, 0.5f}, {1, 0.5f}, true, {0, 0.5f}},
        {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"off-centre", {0, 0}, {4, 2}, {1, 3}, {3, -1}, true, {2, 1}},
        {"touch at an end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
        {"touch within eps", {0, 0}, {1, 0}, {1.000005f, 0}, {1.000005f, 1}, true, {1, 0}},
        {"parallel overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
        {"parallel apart", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {}},
        {"boxes apart", {0, 0}, {1, 1}, {2, 0}, {3, 1}, false, {}},
        {"lines cross beyond an end", {0, 0}, {1, 1}, {0, 2.5f}, {2, 0.5f}, false, {}},
    };
    for (const Segments2DCase& c : cases) {
        // A start value far from every expected point, so a hit that failed to write its result
        // would show.
        Vertex2 out(99, 99);
        EXPECT_EQ(IntersectSegments2D(c.a1, c.a2, c.b1, c.b2, out), c.meets) << c.name;
        if (c.meets) {
            EXPECT_NEAR(out.x, c.at.x, 1e-5) << c.name;
            EXPECT_NEAR(out.y, c.at.y, 1e-5) << c.name;
        }
    }
}

struct Segments3DCase {
    const char* name;
    Vertex3 a, b, c, d;
    bool meets;
};

TEST(IntersectSegments3DTest, Cases) {
    // These rows check only the yes or no. A gap of 0.001 between the lines is already a miss, and
    // overlapping parallel segments are again no hit.
    const Segments3DCase cases[] = {
        {"cross at right angles", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, true},
        {"pass at 0.001", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0.001f}, {0, 1, 0.001f}, false},
        {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        {"lines cross beyond an end", {-1, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, false},
        {"skew", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, false},
    };
    for (const Segments3DCase& c : cases) {
        Vertex3 out;
        EXPECT_EQ(IntersectSegments3D(c.a, c.b, c.c, c.d, out), c.meets) << c.name;
    }
    Vertex3 out(9, 9, 9);
    // The point means something only after a hit, hence the assertion. Both diagonals are halfway
    // at (2, 2, 1).
    ASSERT_TRUE(IntersectSegments3D({0, 0, 1}, {4, 4, 1}, {0, 4, 1}, {4, 0, 1}, out));
    EXPECT_TRUE(out.IsEqual(Vertex3(2, 2, 1))) << out;
}

TEST(TriangleNormalTest, CounterClockwiseFacesUp) {
    Vertex3 n;
    TriangleNormal(n, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(n.IsEqual(Vertex3(0, 0, 1))) << n;
    // Swapping the last two corners turns the normal round, and sides of length 2 still give a
    // normal of length 1.
    TriangleNormal(n, {0, 0, 0}, {0, 2, 0}, {2, 0, 0});
    EXPECT_TRUE(n.IsEqual(Vertex3(0, 0, -1))) << n;
    TriangleNormal(n, {1, 1, 1}, {1, 1, 1}, {1, 1, 1});  // degenerate: zero, not NaN
    EXPECT_EQ(n, Vertex3());
}

}  // namespace
