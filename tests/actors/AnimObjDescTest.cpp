// Animated descriptions over a model room with an animated mesh: animation lengths, frame
// times, the index by code, drawing at an animation time, hit tests and boxes; and the shards
// an impact scatters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/DestroyableDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/Projectile.h"
#include "actors/TroopDesc.h"
#include "core/GameRandom.h"
#include "core/ZelError.h"
#include "stream/Event.h"
#include "tests/actors/DescFixture.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/RecordingRenderer.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshSequence.h"
#include "world/TextureList.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"

namespace {

constexpr float kTol = 1e-3f;
const int kStandingHealthy = 0x11000;  // "SHXX"
const int kStandingRunning = 0x11030;  // "SHXR"

const std::vector<Vertex3> kCube = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                    {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
// Two triangles for each side, in the order bottom, top, y = 0, y = 2, x = 2, x = 0. They are
// wound counter-clockwise seen from outside: 4, 5, 6 gives a normal along +z. The hit tests below
// expect outward normals, so a changed corner order would turn them round.
const std::vector<std::array<int, 3>> kCubeFaces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                    {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                                    {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};

// Ten frames 100 ms apart (times 0..900): frame f is the cube at (1, 2, f).
std::unique_ptr<BoneAnim> RisingCube() {
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    for (int f = 0; f < 10; ++f) {
        std::vector<Vertex3> corners;
        for (const Vertex3& v : kCube)
            corners.push_back(v + Vertex3(1, 2, static_cast<float>(f)));
        frames.push_back(fixtures::MakeMesh(corners, kCubeFaces));
        times.push_back(100 * f);
    }
    // The length handed over is 900, the time of the last frame, not 10 * 100 = 1000. The
    // animation lengths expected below are built on this 900.
    const MeshSequence sequence(std::move(frames), std::move(times), 900);
    return std::make_unique<BoneAnim>(sequence);
}

// A model room holding the rising cube and one anchor, written to `path`.
void WriteCubeModel(const std::string& path) {
    auto objects = std::make_unique<DrawableList>();
    objects->Append(RisingCube());
    auto anchors = std::make_unique<DrawableList>();
    auto anchorMesh = std::make_unique<TriMesh>(3, 0, 1);
    anchorMesh->Vertices() = {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
    const int32_t corners[3] = {0, 1, 2};
    const int32_t none[3] = {0, 0, 0};
    anchorMesh->Triangles()[0] = Triangle(corners, none, -1, Vertex3(1, 1, 1));
    anchors->Append(std::make_unique<ZelAnchor>(std::move(anchorMesh), 1));
    const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                        std::make_unique<TextureList>(std::vector<std::string>{}),
                        std::make_unique<DrawableList>(), std::make_unique<LightmapList>(),
                        std::move(anchors));
    roomfix::WriteBlockFile(path, model);
}

// Notes the renderer's frame time whenever a model is placed for drawing.
class TimeProbe : public RecordingRenderer {
public:
    // The time is read before the call is passed on, while the model is being drawn. After the
    // draw it could not be seen any more, as the old frame time is back by then.
    void PushMatrix() override {
        pushedAt.push_back(GetFrameTime());
        RecordingRenderer::PushMatrix();
    }
    std::vector<int32_t> pushedAt;
};

class AnimDesc : public DescFixture {
protected:
    void SetUp() override {
        DescFixture::SetUp();
        WriteCubeModel("cube.zel");
    }

    // A troop over the cube model with the given animation sections.
    TroopDesc& Troop(const std::string& anims, int count) {
        return LoadAs<TroopDesc>("t.rof",
                                 "[Info]\nType=Troop\n[Weapons]\n1=none.rof\n"
                                 "[Stats]\nNumRooms=1\nNumAnims=" +
                                     std::to_string(count) +
                                     "\n[Room1]\nRoom=cube.zel\nNumAttach=2\n" + anims);
    }
};

TEST_F(AnimDesc, LengthFrameTimesAndIndexByCode) {
    TroopDesc& troop = Troop(
        "[1]\nRoom=1\nFirstFrame=0\nLastFrame=9\nTimeScale=2\nType=SHXX\n"
        "[2]\nRoom=1\nFirstFrame=0\nLastFrame=4\n"
        "[3]\nRoom=1\nFirstFrame=0\nLastFrame=3\nType=SHXR\n"
        "[4]\nRoom=1\nFirstFrame=5\nLastFrame=9\nType=shxr\nSound=step.wav\nSoundLoop=yes\n",
        4);
    ASSERT_EQ(troop.GetRoomCount(), 1);
    EXPECT_NE(troop.GetRoom(1).model, nullptr);
    EXPECT_NE(troop.GetRoom(1).mesh, nullptr);
    EXPECT_EQ(troop.GetRoom(1).attachCount, 2);
    EXPECT_EQ(troop.GetAnimCount(), 4) << "an animation without Type is loaded";

    const AnimRecord* walk = troop.FindAnim(kStandingHealthy);
    ASSERT_NE(walk, nullptr);
    // Both ends of the range count, so 0 to 9 are ten frames. The length is the 900 ms from the
    // first to the last frame multiplied by TimeScale 2, which makes 1800.
    EXPECT_EQ(walk->frameCount, 10);
    EXPECT_FLOAT_EQ(walk->length, 1800.0f);
    EXPECT_EQ(troop.GetAnimLength(kStandingHealthy), 1800);
    // 1900 ms after the origin the loop is 100 ms in: drawn at 1 + (100 - 2) / 2, tested at
    // 1 + 100 / 2 - 2.
    EXPECT_EQ(troop.DrawFrameTime(*walk, 1900), 50);
    EXPECT_EQ(troop.TestFrameTime(*walk, 1900), 49);

    EXPECT_EQ(troop.FindAnim(0), nullptr) << "no Type, no code";
    // Sections 3 and 4 name the same code because shxr reads like SHXR. The first frame tells them
    // apart: 5 belongs to section 4, 0 to section 3.
    const AnimRecord* run = troop.FindAnim(kStandingRunning);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->firstFrame, 5) << "the later animation of a code replaces the earlier";
    EXPECT_EQ(run->soundFlags, AnimObjDesc::kSoundLoopFlag);
    // An unknown code has length 0 and raises no error, so a caller that divides by the length
    // must check it first.
    EXPECT_EQ(troop.GetAnimLength(0x99999), 0);
}

TEST_F(AnimDesc, DrawsAtTheFrameTimeOfTheAnimationAndRestoresTheClock) {
    TroopDesc& troop = Troop(
        "[1]\nRoom=1\nFirstFrame=0\nLastFrame=9\nTimeScale=2\nType=SHXX\n"
        "[2]\nRoom=0\nType=SHXR\n",
        2);
    TimeProbe renderer;
    renderer.SetFrameTime(5000);
    // The renderer's clock of 5000 less the start 3100 leaves 1900 ms, the same case as in the
    // length test: 1900 - 1800 = 100 ms into the second loop, drawn at model time 50.
    troop.DrawAnim(renderer, Matrix(), 0, kStandingHealthy, 3100);
    ASSERT_EQ(renderer.pushedAt.size(), 1u);
    EXPECT_EQ(renderer.pushedAt[0], 50);
    EXPECT_GT(renderer.TrianglesDrawn(), 0);
    EXPECT_EQ(renderer.GetFrameTime(), 5000);

    TimeProbe idle;
    troop.DrawAnim(idle, Matrix(), 0, kStandingRunning, 0);  // model 0
    troop.DrawAnim(idle, Matrix(), 0, 0x12345, 0);           // unknown code
    EXPECT_TRUE(idle.calls.empty());
}

TEST_F(AnimDesc, BoxHoldsEveryFrameAndUnknownCodesGetTheModelBounds) {
    TroopDesc& troop = Troop(
        "[1]\nRoom=1\nFirstFrame=0\nLastFrame=9\nType=SHXX\n"
        "[2]\nRoom=1\nFirstFrame=2\nLastFrame=2\nType=SHXR\n",
        2);
    // The box is the union over the frames: z runs from 0 in frame 0 to 9 + 2 in frame 9, while x
    // stays at 1 to 3 and y at 2 to 4.
    const BBox whole = troop.GetAnimBox(kStandingHealthy);
    EXPECT_NEAR(whole.min.z, 0.0f, kTol);
    EXPECT_NEAR(whole.max.z, 11.0f, kTol) << "the cube rises to 9 + 2";
    EXPECT_NEAR(whole.min.x, 1.0f, kTol);
    EXPECT_NEAR(whole.max.y, 4.0f, kTol);
    const BBox still = troop.GetAnimBox(kStandingRunning);
    EXPECT_NEAR(still.min.z, 2.0f, kTol) << "posed at its one frame only";
    EXPECT_NEAR(still.max.z, 4.0f, kTol);
    const BBox model = troop.GetModelBounds();
    const BBox unknown = troop.GetAnimBox(0x54321);
    EXPECT_EQ(unknown.min, model.min);
    EXPECT_EQ(unknown.max, model.max);
}

TEST_F(AnimDesc, SegmentTestsGiveThePointAndTheFaceNormal) {
    TroopDesc& troop = Troop("[1]\nRoom=1\nFirstFrame=0\nLastFrame=9\nType=SHXX\n", 1);
    // The world is the model moved by +100 in x: the matrix takes world points into it.
    Matrix worldToModel;
    // World x 102 becomes model x 2, between the cube's 1 and 3, and y 3 lies between 2 and 4, so
    // the segment falling from z 50 meets the top face. The point comes back in world coordinates,
    // hence 102 and not 2 below.
    worldToModel.SetTranslation(-100, 0, 0);
    Vertex3 point, normal;
    ASSERT_TRUE(troop.SegmentHitAnim(0, kStandingHealthy, {102, 3, 50}, {102, 3, -50}, worldToModel,
                                     &point, &normal));
    EXPECT_NEAR(point.x, 102.0f, kTol);
    EXPECT_NEAR(point.z, 2.0f, kTol) << "frame 0: the top of the cube";
    EXPECT_NEAR(normal.z, 1.0f, kTol);
    EXPECT_FALSE(troop.SegmentHitAnim(0, 0x54321, {102, 3, 50}, {102, 3, -50}, worldToModel, &point,
                                      &normal));

    // Without a matrix the segment is given in model coordinates. It runs from y 50 down to -50
    // and crosses both y = 4 and y = 2; the hit nearest its start is the one reported.
    ASSERT_TRUE(troop.SegmentHit(0, kStandingHealthy, {2, 50, 1}, {2, -50, 1}, &point, &normal));
    EXPECT_NEAR(point.y, 4.0f, kTol);
    EXPECT_NEAR(normal.y, 1.0f, kTol);
}

TEST_F(AnimDesc, PlacementAtAnAnchorAllowsForTheModelsOwnAnchor) {
    TroopDesc& troop = Troop("", 0);
    const ZelAnchor* own = troop.GetRoom(1).model->FindAnchor(1);
    ASSERT_NE(own, nullptr);
    // Putting the model on its own anchor must cancel out to the identity. The anchor sits away
    // from the origin, at (5, 5, 0), so leaving it out of the sum would show in the translation.
    const Matrix placed = troop.GetPlacement(*own);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(placed.m[i], Matrix().m[i], kTol) << i;
}

TEST_F(AnimDesc, BadModelsAndFramesAreRefused) {
    try {
        // Frames count from 0, so 9 is the last one of this model and 10 the first that is
        // refused. FAIL is reached when nothing is thrown.
        Troop("[1]\nRoom=1\nFirstFrame=3\nLastFrame=10\nType=SHXX\n", 1);
        FAIL() << "frame 10 of a ten-frame model";
    } catch (const ZelError& error) {
        EXPECT_NE(std::string(error.what()).find("animation 1"), std::string::npos);
    }
    try {
        Load("x.rof", "[Info]\nType=Destroyable\n[Stats]\nNumRooms=1\n[Room1]\nRoom=gone.zel\n");
        FAIL() << "a missing model";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Can't open file for input: gone.zel");
    }
    // "~" is a model slot without a model.
    auto& crate = LoadAs<DestroyableDesc>(
        "c.rof",
        "[Info]\nType=Destroyable\n[Stats]\nNumRooms=1\nNumAnims=1\n[1]\nRoom=1\nType=3\n");
    // The description has no [Room1] section: the slot exists, since NumRooms is 1, but its
    // pointer is null. Animation 3 still refers to it, so the box and the draw must cope with a
    // null model, giving an empty box and no calls.
    EXPECT_EQ(crate.GetRoom(1).model, nullptr);
    EXPECT_TRUE(crate.GetAnimBox(3).IsEmpty());
    RecordingRenderer renderer;
    crate.DrawAnim(renderer, Matrix(), 0, 3, 0);
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(AnimDesc, LaserModelIsDrawnAtTheScaledAge) {
    auto& laser = LoadAs<LaserDesc>("l.rof",
                                    "[Info]\nType=Laser\n[Stats]\nTimeScale=3\n"
                                    "[Graphics]\nDraw=cube.zel\n");
    ASSERT_NE(laser.GetDrawModel(), nullptr);
    TimeProbe renderer;
    renderer.SetFrameTime(40);
    laser.Draw(renderer, Matrix(), 0);
    ASSERT_EQ(renderer.pushedAt.size(), 1u);
    // Here TimeScale multiplies the age: 40 * 3 = 120. For an animation it works the other way and
    // stretches the length, as in the draw test above, where 100 ms into the loop gave 50.
    EXPECT_EQ(renderer.pushedAt[0], 120);
    EXPECT_EQ(renderer.GetFrameTime(), 40);
}

}  // namespace
