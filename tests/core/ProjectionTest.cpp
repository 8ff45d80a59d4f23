/*
 * Checks the path of a point through homogeneous clipping: Matrix4 carries it into clip space,
 * Vertex4 codes it against the clip volume and divides by w, Plane4 classifies points and cuts
 * edges, and BoxCorners applies the same test to a whole box. The cases mostly use w = 1 or an
 * identity matrix, so the numbers written are the clip coordinates themselves. Exact comparison is
 * kept for values that need no rounding, and tolerance is used for rotated or projected ones.
 */
#include <gtest/gtest.h>

#include "core/BoxCorners.h"
#include "core/Matrix4.h"
#include "core/Plane4.h"
#include "core/Vertex4.h"
#include "core/ZelError.h"

namespace {

TEST(Vertex4Test, OutcodeAndProjection) {
    EXPECT_EQ(Vertex4(), Vertex4(0, 0, 0, 1));
    struct Case {
        Vertex4 point;
        // One bit for each face the point lies beyond. At w = 1 these are 1 for x below -1, 2 for
        // x above 1, 4 for y above 1, 8 for y below -1, 16 for z below 0 and 32 for z above 1.
        // Bits combine, so (2, 2, 2) gives 38.
        int outcode;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, 0}, {{2, 0, 0.5f, 1}, 2},       {{-2, 0, 0.5f, 1}, 1},
        {{0, 2, 0.5f, 1}, 4},       {{0, -2, 0.5f, 1}, 8},      {{0, 0, -0.1f, 1}, 16},
        {{0, 0, 2, 1}, 32},         {{2, 2, 2, 1}, 2 | 4 | 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.point.ClipOutcode(), c.outcode)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    Vertex3 projected(9, 9, 9);
    Vertex4(2, 4, 6, 2).Project(projected);
    EXPECT_EQ(projected, Vertex3(1, 2, 3));
    // Without a positive w the result is the zero vector, not the old content. For w = -1 a plain
    // division would have given (-1, -1, -1).
    Vertex4(1, 1, 1, 0).Project(projected);
    EXPECT_EQ(projected, Vertex3());
    Vertex4(1, 1, 1, -1).Project(projected);
    EXPECT_EQ(projected, Vertex3());
}

TEST(Matrix4Test, FrustumAndProducts) {
    Matrix4 frustum;
    frustum.Frustum(-1, 1, -1, 1, 1, 100);
    const Vertex4 nearPoint = frustum * Vertex4(0, 0, -1, 1);
    EXPECT_FLOAT_EQ(nearPoint.w, 1.0f);
    EXPECT_FLOAT_EQ(nearPoint.z / nearPoint.w, -1.0f);
    EXPECT_EQ(frustum.m[15], 0.0f);
    // This entry makes w the negated z, so a point at z = -1 gets w = 1 and w grows with the
    // distance along the view direction.
    EXPECT_EQ(frustum.m[14], -1.0f);

    Matrix placement;
    placement.RotationZ(0.5f);
    placement.SetTranslation(1, 2, 3);
    Matrix4 wide;
    wide.FromMatrix(placement);
    const Vertex3 p(4, -5, 6);
    const Vertex4 moved = wide * Vertex4(p.x, p.y, p.z, 1);
    EXPECT_TRUE(Vertex3(moved.x, moved.y, moved.z).IsEqual(placement.TransformPoint(p)));
    // A placement matrix leaves w at 1, which is why x, y and z can be compared with
    // TransformPoint without a division.
    EXPECT_EQ(moved.w, 1.0f);

    Matrix4 identity;
    // The right operand acts first: the product places the point and then projects it, as the
    // stepwise form below does.
    const Matrix4 product = frustum * wide;
    const Vertex4 viaProduct = product * Vertex4(1, 2, 3, 1);
    const Vertex4 stepwise = frustum * (wide * Vertex4(1, 2, 3, 1));
    EXPECT_FLOAT_EQ(viaProduct.x, stepwise.x);
    EXPECT_FLOAT_EQ(viaProduct.z, stepwise.z);
    EXPECT_FLOAT_EQ(viaProduct.w, stepwise.w);
    const Matrix4 same = identity.SetIdentity() * wide;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(same.m[i], wide.m[i]);
}

TEST(Plane4Test, CodesAndClassification) {
    EXPECT_THROW(Plane4(0), ZelError);
    // The check above proves that the constructor throws. This block only adds the text, and would
    // pass silently if nothing were thrown.
    try {
        Plane4 plane(0);
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Illegal plane value.");
    }
    // Face codes run from 1 to 6. Code 0 is refused here as an argument, yet it is the code of a
    // plane converted from a Plane, as checked below.
    EXPECT_THROW(Plane4(7), ZelError);
    EXPECT_THROW(Plane4(-1), ZelError);

    const Plane4 nearPlane(Plane4::kNear);
    EXPECT_EQ(nearPlane.Classify(Vertex4(0, 0, 0.000005f, 1)), 0);
    EXPECT_EQ(nearPlane.Classify(Vertex4(0, 0, 0.001f, 1)), 1);
    EXPECT_EQ(nearPlane.Classify(Vertex4(0, 0, -0.001f, 1)), -1);

    // Inside the clip volume every face sees the point in front.
    const Vertex4 inside(0.5f, -0.5f, 0.5f, 1);
    // Beyond the right, top and far faces but in front of the other three, so the comparison in
    // the loop meets both signs.
    const Vertex4 outside(3, 3, 3, 1);
    for (int code = 1; code <= 6; ++code) {
        const Plane4 face(code);
        EXPECT_EQ(face.Classify(inside), 1) << code;
        // The face's coefficients agree with its code.
        Plane4 general;
        general.coefficients = face.coefficients;
        EXPECT_EQ(general.Classify(inside), 1) << code;
        EXPECT_EQ(general.Classify(outside), face.Classify(outside)) << code;
    }

    const Plane4 fromPlane(Plane(Vertex3(0, 0, 2), Vertex3(0, 0, 1)));
    EXPECT_EQ(fromPlane.code, 0);
    // The fourth coefficient is minus the dot product of normal and point, here -2. A point at z =
    // 3 then gives 3 - 2 = 1, in front, and one at z = 1 gives -1, behind.
    EXPECT_EQ(fromPlane.coefficients, Vertex4(0, 0, 1, -2));
    EXPECT_EQ(fromPlane.Classify(Vertex4(0, 0, 3, 1)), 1);
    EXPECT_EQ(fromPlane.Classify(Vertex4(0, 0, 1, 1)), -1);
}

TEST(Plane4Test, ClipEdge) {
    const Plane4 right(Plane4::kRight);
    Vertex4 out;
    // The return value is the position along the edge from the first point to the second, and out
    // receives the point there. x goes from 0 to 2 and meets x = w halfway.
    EXPECT_FLOAT_EQ(right.ClipEdge(Vertex4(0, 0, 0.5f, 1), Vertex4(2, 0, 0.5f, 1), out), 0.5f);
    EXPECT_EQ(out, Vertex4(1, 0, 0.5f, 1));

    // Both ends behind the plane: the parameter falls outside 0..1 and is held at the ends.
    EXPECT_EQ(right.ClipEdge(Vertex4(2, 0, 0, 1), Vertex4(3, 0, 0, 1), out), 0.0f);
    EXPECT_EQ(out, Vertex4(2, 0, 0, 1));
    EXPECT_EQ(right.ClipEdge(Vertex4(3, 0, 0, 1), Vertex4(2, 0, 0, 1), out), 1.0f);
    EXPECT_EQ(out, Vertex4(2, 0, 0, 1));
    // An edge parallel to the plane is not cut (no division by zero).
    EXPECT_EQ(right.ClipEdge(Vertex4(0, 0, 0, 1), Vertex4(0, 1, 0, 1), out), 0.0f);
    EXPECT_EQ(out, Vertex4(0, 0, 0, 1));
}

TEST(BoxCornersTest, ClipTest) {
    const Matrix4 identity;
    EXPECT_EQ(BoxCorners(BBox(Vertex3(-0.5f, -0.5f, 0.1f), Vertex3(0.5f, 0.5f, 0.9f)), identity)
                  .ClipTest(),
              1);
    EXPECT_EQ(
        BoxCorners(BBox(Vertex3(-0.5f, -0.5f, -2), Vertex3(0.5f, 0.5f, -1)), identity).ClipTest(),
        -1);
    // All eight corners are outside, yet the box surrounds the volume. It may be rejected only
    // when the corners share a face they are all beyond, and opposite corners here share none.
    EXPECT_EQ(BoxCorners(BBox(Vertex3(-5, -5, -5), Vertex3(5, 5, 5)), identity).ClipTest(), 0);

    Matrix4 frustum;
    frustum.Frustum(-1, 1, -1, 1, 1, 100);
    // The camera looks down -z: a box behind it (z > 0) gives negative w.
    EXPECT_EQ(BoxCorners(BBox(Vertex3(-1, -1, 2), Vertex3(1, 1, 3)), frustum).ClipTest(), -1);

    const BoxCorners corners(BBox(Vertex3(1, 2, 3), Vertex3(4, 5, 6)), identity);
    EXPECT_EQ(corners.corners[0], Vertex4(1, 2, 3, 1));
    // In the corner index, bit 0 picks the larger x and bit 1 the larger y. Index 7 takes the
    // larger value on all three axes.
    EXPECT_EQ(corners.corners[1], Vertex4(4, 2, 3, 1));
    EXPECT_EQ(corners.corners[2], Vertex4(1, 5, 3, 1));
    EXPECT_EQ(corners.corners[7], Vertex4(4, 5, 6, 1));
}

}  // namespace
