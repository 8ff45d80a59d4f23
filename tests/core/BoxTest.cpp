/*
 * Pins down the axis-aligned boxes BBox and BBox2: how they grow and combine, and what they answer
 * about points, other boxes, rays, segments and triangles. Besides its two corners a box carries
 * an empty and a full flag, and many cases check that a flag wins over whatever the corners hold.
 * kUnit, the cube from 0 to 1, is the shared subject, while Empty() and BBox::Full() supply the
 * two special boxes. ExpectSameBox compares results without looking at the corners of a flagged
 * box.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "core/BBox.h"
#include "core/BBox2.h"
#include "core/Ray.h"

namespace {

const BBox kUnit(Vertex3(0, 0, 0), Vertex3(1, 1, 1));

BBox Empty() {
    return BBox();
}

// Corners are compared just for an ordinary box. With either flag set they carry no meaning, so
// two empty boxes count as the same whatever their min and max hold.
void ExpectSameBox(const BBox& actual, const BBox& expected) {
    EXPECT_EQ(actual.empty, expected.empty);
    EXPECT_EQ(actual.full, expected.full);
    if (!expected.empty && !expected.full) {
        EXPECT_EQ(actual.min, expected.min);
        EXPECT_EQ(actual.max, expected.max);
    }
}

TEST(BBoxTest, ConstructionSortsCornersAndGrowsFromEmpty) {
    // Each axis is sorted on its own: x from 3 and 1 gives 1..3, y from -1 and 2 gives -1..2, z
    // from 5 and 0 gives 0..5.
    const BBox box(Vertex3(3, -1, 5), Vertex3(1, 2, 0));
    EXPECT_EQ(box.min, Vertex3(1, -1, 0));
    EXPECT_EQ(box.max, Vertex3(3, 2, 5));
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_FALSE(box.IsFull());

    BBox grown;
    EXPECT_TRUE(grown.IsEmpty());
    // The first point becomes both corners. Merging it with the corners an empty box happens to
    // hold could leave a bound where no point ever was.
    grown += Vertex3(1, 2, 3);
    EXPECT_FALSE(grown.IsEmpty());
    EXPECT_EQ(grown.min, Vertex3(1, 2, 3));
    EXPECT_EQ(grown.max, Vertex3(1, 2, 3));
    // x lowers min from 1 to 0, y raises max from 2 to 5, and z = 3 changes nothing.
    grown += Vertex3(0, 5, 3);
    EXPECT_EQ(grown.min, Vertex3(0, 2, 3));
    EXPECT_EQ(grown.max, Vertex3(1, 5, 3));

    // A full box takes in a point without turning into an ordinary one.
    BBox full = BBox::Full();
    full += Vertex3(100, 100, 100);
    EXPECT_TRUE(full.IsFull());
    EXPECT_FALSE(full.IsEmpty());
}

// Growing by a run of points is growing by each in turn, whatever the box and the points:
// empty, full, corners out of order, zeros of both signs, and not-a-number coordinates.
TEST(BBoxTest, GrowingByPointsIsGrowingByEachInTurn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The constructor would sort the corners, so they are overwritten afterwards to get x as 2..1
    // and z as 5..4.
    BBox disordered(Vertex3(0, 0, 0), Vertex3(1, 1, 1));
    disordered.min = Vertex3(2, -1, 5);
    disordered.max = Vertex3(1, 3, 4);
    // Comparisons with not-a-number are false and -0.0f equals 0.0f, so which operand a min or max
    // keeps depends on how the comparison is written. If Grow compared the other way round than
    // +=, the stored bits could differ here.
    const std::vector<Vertex3> points = {{0.5f, 2, -3},  {-0.0f, 0, 0},  {4, nan, 1},
                                         {-7, 9, 6},     {3, 1, nan},    {0, -0.0f, 0},
                                         {1.5f, -4, 10}, {nan, nan, nan}};
    for (const BBox& start : {Empty(), kUnit, BBox::Full(), disordered}) {
        // Starting at each index gives runs of 8 points down to 1, and lets each point be the
        // first one merged into each start box.
        for (std::size_t first = 0; first < points.size(); ++first) {
            BBox oneByOne = start;
            for (std::size_t i = first; i < points.size(); ++i) {
                oneByOne += points[i];
            }
            BBox atOnce = start;
            atOnce.Grow(points.data() + first, points.size() - first);
            // Bit for bit: a not-a-number corner equals nothing.
            EXPECT_EQ(std::memcmp(&atOnce.min, &oneByOne.min, sizeof(Vertex3)), 0) << first;
            EXPECT_EQ(std::memcmp(&atOnce.max, &oneByOne.max, sizeof(Vertex3)), 0) << first;
            EXPECT_EQ(atOnce.empty, oneByOne.empty);
            EXPECT_EQ(atOnce.full, oneByOne.full);
        }
    }
}

TEST(BBoxTest, UnionAndIntersectionFlags) {
    struct Case {
        const char* name;
        BBox a, b;
        BBox united, intersected;
    };
    const BBox apart(Vertex3(2, 2, 2), Vertex3(3, 3, 3));
    const BBox half(Vertex3(0.5f, 0.5f, 0.5f), Vertex3(2, 2, 2));
    // A union spans the gap between disjoint boxes, here 0..3 on each axis, while their
    // intersection is flagged empty. Overlapping boxes intersect from the larger min to the
    // smaller max: max(0, 0.5) to min(1, 2) is 0.5..1. Full changes nothing in &= and swallows the
    // other box in |=; empty does the reverse.
    const Case cases[] = {
        {"normal and empty", kUnit, Empty(), kUnit, Empty()},
        {"empty and normal", Empty(), kUnit, kUnit, Empty()},
        {"normal and full", kUnit, BBox::Full(), BBox::Full(), kUnit},
        {"full and normal", BBox::Full(), kUnit, BBox::Full(), kUnit},
        {"full and empty", BBox::Full(), Empty(), BBox::Full(), Empty()},
        {"disjoint", kUnit, apart, BBox(Vertex3(0, 0, 0), Vertex3(3, 3, 3)), Empty()},
        {"overlapping", kUnit, half, BBox(Vertex3(0, 0, 0), Vertex3(2, 2, 2)),
         BBox(Vertex3(0.5f, 0.5f, 0.5f), Vertex3(1, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operators change their left side, so each works on its own copy of c.a. The result
        // is checked twice: as the value returned and as the box left behind.
        BBox united = c.a;
        ExpectSameBox(united |= c.b, c.united);
        ExpectSameBox(united, c.united);
        BBox intersected = c.a;
        ExpectSameBox(intersected &= c.b, c.intersected);
        ExpectSameBox(intersected, c.intersected);
    }
}

TEST(BBoxTest, OverlapsAndContains) {
    // touching shares just the face x = 1 with kUnit, which counts as overlap because the bounds
    // are inclusive. apart begins at 1.5 and leaves a gap.
    const BBox touching(Vertex3(1, 0, 0), Vertex3(2, 1, 1));
    const BBox apart(Vertex3(1.5f, 0, 0), Vertex3(2, 1, 1));
    EXPECT_TRUE(kUnit.Overlaps(touching));
    EXPECT_TRUE(touching.Overlaps(kUnit));
    EXPECT_FALSE(kUnit.Overlaps(apart));
    EXPECT_FALSE(kUnit.Overlaps(Empty()));
    // Empty beats full: even the full box does not overlap an empty one.
    EXPECT_FALSE(BBox::Full().Overlaps(Empty()));
    EXPECT_TRUE(BBox::Full().Overlaps(apart));

    EXPECT_TRUE(kUnit.Contains(Vertex3(1, 1, 1)));
    EXPECT_TRUE(kUnit.Contains(Vertex3(0, 0.5f, 0)));
    // The bounds have no tolerance, so 1.0001 is already outside.
    EXPECT_FALSE(kUnit.Contains(Vertex3(1.0001f, 0.5f, 0.5f)));
    BBox emptyAtOrigin;
    EXPECT_FALSE(emptyAtOrigin.Contains(Vertex3()));  // the flag overrides the corners
    EXPECT_TRUE(BBox::Full().Contains(Vertex3(1e7f, -1e7f, 0)));
}

TEST(BBoxTest, Outcode) {
    // One bit for each face the point lies beyond: 1 and 2 for x below min and above max, 4 and 8
    // for y, 16 and 32 for z. A point on a face, as z = 1 here, sets no bit.
    EXPECT_EQ(kUnit.Outcode(Vertex3(0.5f, 0.5f, 1)), 0);
    EXPECT_EQ(kUnit.Outcode(Vertex3(-1, 0.5f, 0.5f)), 1);
    EXPECT_EQ(kUnit.Outcode(Vertex3(2, 2, 2)), 2 | 8 | 32);
    EXPECT_EQ(kUnit.Outcode(Vertex3(0.5f, -1, -1)), 4 | 16);
}

TEST(BBoxTest, RayTests) {
    const BBox huge(Vertex3(-1000, -1000, -1000), Vertex3(1000, 1000, 1000));
    // The line through this ray crosses the box, but the ray starts beyond x = 1000 and points
    // away. The next case turns it round.
    EXPECT_FALSE(huge.IntersectsRay(Ray(Vertex3(2000, 0, 0), Vertex3(1, 0, 0))));
    EXPECT_TRUE(huge.IntersectsRay(Ray(Vertex3(2000, 0, 0), Vertex3(-1, 0, 0))));
    // A zero direction still hits when the origin is inside the box.
    EXPECT_TRUE(kUnit.IntersectsRay(Ray(Vertex3(0.5f, 0.5f, 0.5f), Vertex3(0, 0, 0))));
    // Enters exactly on the edge at (0, 0, 0.5), which counts as a hit.
    EXPECT_TRUE(kUnit.IntersectsRay(Ray(Vertex3(-1, -1, 0.5f), Vertex3(1, 1, 0))));
    // When x reaches 0, y is already 0.5 + 5 = 5.5, far above the box.
    EXPECT_FALSE(kUnit.IntersectsRay(Ray(Vertex3(-1, 0.5f, 0.5f), Vertex3(1, 5, 0))));
    // The direction needs no unit length: from z = 5 it takes 4 / 0.001 = 4000 steps of the
    // direction to reach z = 1, and that still counts.
    EXPECT_TRUE(kUnit.IntersectsRay(Ray(Vertex3(0.5f, 0.5f, 5), Vertex3(0, 0, -0.001f))));
    EXPECT_FALSE(Empty().IntersectsRay(Ray(Vertex3(), Vertex3(1, 0, 0))));
}

TEST(BBoxTest, SegmentReportsTheFirstFaceInOrder) {
    // The nines differ from the expected results, so an output that was not written shows up.
    Vertex3 point(9, 9, 9);
    Vertex3 normal(9, 9, 9);
    // The segment crosses z = 0 after a third of its length and z = 1 after two thirds. The z = 0
    // face is reported, with the normal pointing out of the box.
    ASSERT_TRUE(
        kUnit.ClipSegment(Vertex3(0.5f, 0.5f, -1), Vertex3(0.5f, 0.5f, 2), &point, &normal));
    EXPECT_EQ(point, Vertex3(0.5f, 0.5f, 0));
    EXPECT_EQ(normal, Vertex3(0, 0, -1));

    // Coming from x = 2 the segment meets x = 1 first, yet x = 0 is the answer: faces are tried in
    // a fixed order, not by their distance from the start. Callers can't take the point for the
    // nearest hit.
    ASSERT_TRUE(
        kUnit.ClipSegment(Vertex3(2, 0.5f, 0.5f), Vertex3(-1, 0.5f, 0.5f), &point, &normal));
    EXPECT_TRUE(point.IsEqual(Vertex3(0, 0.5f, 0.5f)));  // x-min comes before x-max
    EXPECT_EQ(normal, Vertex3(-1, 0, 0));

    // An end inside answers true without touching the outputs.
    point = normal = Vertex3(9, 9, 9);
    EXPECT_TRUE(
        kUnit.ClipSegment(Vertex3(-1, 0.5f, 0.5f), Vertex3(0.5f, 0.5f, 0.5f), &point, &normal));
    EXPECT_EQ(point, Vertex3(9, 9, 9));
    EXPECT_EQ(normal, Vertex3(9, 9, 9));

    EXPECT_FALSE(kUnit.ClipSegment(Vertex3(2, 0, 0), Vertex3(3, 1, 1)));         // same side
    EXPECT_FALSE(kUnit.ClipSegment(Vertex3(-1, 1.5f, 0), Vertex3(1.5f, 3, 0)));  // corner miss
    EXPECT_TRUE(BBox::Full().ClipSegment(Vertex3(), Vertex3(1, 1, 1), nullptr, nullptr));
    EXPECT_FALSE(Empty().ClipSegment(Vertex3(-1, -1, -1), Vertex3(1, 1, 1)));
}

TEST(BBoxTest, TriangleTests) {
    // Much larger than the box, through its middle, no corner inside.
    EXPECT_TRUE(kUnit.IntersectsTriangle(Vertex3(-100, -100, 0.5f), Vertex3(100, -100, 0.5f),
                                         Vertex3(0, 100, 0.5f)));
    // One corner lies at the centre of the box, which settles it however far away the others are.
    EXPECT_TRUE(
        kUnit.IntersectsTriangle(Vertex3(0.5f, 0.5f, 0.5f), Vertex3(5, 5, 5), Vertex3(6, 5, 5)));
    // All three corners have x of at least 2, so the whole triangle stays on the far side of x =
    // 1.
    EXPECT_FALSE(kUnit.IntersectsTriangle(Vertex3(2, 0, 0), Vertex3(3, 0, 0), Vertex3(2, 1, 1)));
    // No outcode bit in common, yet it passes beside the box's corner (1, 1).
    EXPECT_FALSE(kUnit.IntersectsTriangle(Vertex3(2.5f, 0.5f, 0.5f), Vertex3(0.5f, 2.5f, 0.5f),
                                          Vertex3(3, 3, 0.5f)));
    // The near edge runs along x + y = 1.7, below the sum of 2 at the box's corner (1, 1), so it
    // cuts through the box. In the case above that sum is 3 and the edge misses.
    EXPECT_TRUE(kUnit.IntersectsTriangle(Vertex3(1.5f, 0.2f, 0.5f), Vertex3(0.2f, 1.5f, 0.5f),
                                         Vertex3(3, 3, 0.5f)));
    EXPECT_TRUE(BBox::Full().IntersectsTriangle(Vertex3(), Vertex3(), Vertex3()));
    EXPECT_FALSE(Empty().IntersectsTriangle(Vertex3(), Vertex3(1, 0, 0), Vertex3(0, 1, 0)));
}

TEST(BBox2Test, FlagsAndContainment) {
    // Corners are sorted per axis as in BBox: x from 1 and 0, y from 3 and 1.
    const BBox2 box(Vertex2(1, 3), Vertex2(0, 1));
    EXPECT_EQ(box.min, Vertex2(0, 1));
    EXPECT_EQ(box.max, Vertex2(1, 3));
    EXPECT_TRUE(box.Contains(Vertex2(1, 1)));
    EXPECT_FALSE(box.Contains(Vertex2(1.01f, 1)));
    EXPECT_FALSE(BBox2().Contains(Vertex2()));

    BBox2 grown;
    grown += Vertex2(2, 2);
    grown += Vertex2(-1, 4);
    EXPECT_EQ(grown.min, Vertex2(-1, 2));
    EXPECT_EQ(grown.max, Vertex2(2, 4));

    // empty has to be cleared along with setting full, because a default box starts out empty.
    BBox2 full;
    full.empty = 0;
    full.full = 1;
    EXPECT_TRUE(full.Contains(Vertex2(1e6f, 1e6f)));
    // Intersecting a full box with an ordinary one takes over that box's corners and must drop the
    // full flag. With an empty box, further down, full must go as well, or the result would claim
    // to be both.
    BBox2 intersected = full;
    intersected &= box;
    EXPECT_FALSE(intersected.IsFull());
    EXPECT_EQ(intersected.min, box.min);
    intersected = full;
    intersected &= BBox2();
    EXPECT_TRUE(intersected.IsEmpty());
    EXPECT_FALSE(intersected.IsFull());
    intersected = box;
    intersected &= BBox2(Vertex2(5, 5), Vertex2(6, 6));
    EXPECT_TRUE(intersected.IsEmpty());
    intersected = box;
    // The larger min and the smaller max win per axis: x gives 0.5..1 and y gives 1..2.
    intersected &= BBox2(Vertex2(0.5f, 0), Vertex2(6, 2));
    EXPECT_EQ(intersected.min, Vertex2(0.5f, 1));
    EXPECT_EQ(intersected.max, Vertex2(1, 2));
}

}  // namespace
