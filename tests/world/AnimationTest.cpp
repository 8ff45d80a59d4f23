// Skinned meshes: skeletons derived from key-frame sequences, poses from times, the stream
// form, checks of bad data, and the animation codes of names.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Matrix.h"
#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "tests/support/MeshFixtures.h"
#include "world/AnimationCode.h"
#include "world/BoneAnim.h"
#include "world/BonesList.h"
#include "world/KeyBone.h"
#include "world/MatrixBone.h"
#include "world/MeshSequence.h"

namespace {

using fixtures::MakeMesh;

// Builds small meshes in memory, mostly as key-frame sequences, derives skinned meshes from them
// and compares skeletons, chosen frames and posed vertices with the source sequence. A second
// group of tests writes blocks into a string, or assembles them by hand with one field spoiled,
// and passes them through ReadAnimation. The hand-made blocks depend on the exact field order laid
// down in SkinnedBlock. The last tests run two threads against one mesh and check the tables of
// animation codes. Posed positions are compared within kAnimTol, while matrices that went through
// the stream must come back exactly equal.
constexpr float kAnimTol = 1e-3f;

// Compares each axis on its own, so two points may be up to 0.001 apart on x, y and z at once. The
// checks are non-fatal, which lets a loop over vertices report every one that is off.
void ExpectNear(const Vertex3& a, const Vertex3& b) {
    EXPECT_NEAR(a.x, b.x, kAnimTol);
    EXPECT_NEAR(a.y, b.y, kAnimTol);
    EXPECT_NEAR(a.z, b.z, kAnimTol);
}

// Corners 0 to 3 are the square at z = 0 and corners 4 to 7 the same square at z = 2, so corner i
// + 4 lies above corner i. The face table relies on this order.
const std::vector<Vertex3> kCube = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                    {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
// Bottom, top and the sides y = 0 and y = 2, two triangles each. The sides at x = 0 and x = 2 are
// left open; the eight corners are still all used by some face.
const std::vector<std::array<int, 3>> kCubeFaces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                    {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6}};

// The cube of frame f: turned by 0.1 f radians about z and lifted by f.
Matrix CubePlacement(int f) {
    // Frame 0 is not the identity: it has no turn but is still shifted by (1, 2, 0). Code that
    // confuses the model's own space with the space of frame 0 therefore gives visibly wrong
    // results.
    Matrix m;
    m.RotationZ(0.1f * static_cast<float>(f));
    m.SetTranslation(1, 2, static_cast<float>(f));
    return m;
}

// A sequence with times 0, 100, ... and duration 900 whose frame f has the given corners.
std::unique_ptr<MeshSequence> MakeSequence(int frames,
                                           const std::function<std::vector<Vertex3>(int)>& corners,
                                           const std::vector<std::array<int, 3>>& faces) {
    // Meshes and times are filled in step, so entry f of both belongs to frame f. The face list is
    // the same for each frame; only the corners move.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    std::vector<int32_t> times;
    for (int f = 0; f < frames; ++f) {
        meshes.push_back(MakeMesh(corners(f), faces));
        times.push_back(100 * f);
    }
    // The sequence takes over the meshes and times. The 900 is passed whatever the number of
    // frames, so it agrees with the last key time only for ten frames (100 * 9 = 900).
    return std::make_unique<MeshSequence>(std::move(meshes), std::move(times), 900);
}

std::unique_ptr<MeshSequence> TurningCube(int frames) {
    return MakeSequence(
        frames,
        [](int f) {
            std::vector<Vertex3> out;
            for (const Vertex3& v : kCube) {
                out.push_back(CubePlacement(f).TransformPoint(v));
            }
            return out;
        },
        kCubeFaces);
}

std::unique_ptr<BlockObject> ReadAnimation(const std::string& bytes, const char* name = "anim.zel",
                                           LoadCounts* counts = nullptr) {
    // The stream and the reader live only for this call, and the object read is handed to the
    // caller to own. It comes back as the base type because the id in the data decides what is
    // built; callers find out with dynamic_cast. The name is what error messages quote, and counts
    // may stay null when no totals are wanted.
    std::istringstream in(bytes);
    BlockReader reader(in, name, counts);
    return std::unique_ptr<BlockObject>(reader.ReadObject());
}

TEST(BoneAnim, RigidCubeBecomesOneMatrixBone) {
    const auto sequence = TurningCube(10);
    BoneAnim anim(*sequence);
    const BonesList& bones = anim.Bones();
    // A body that moves rigidly needs one matrix bone. The key bone still follows it at the end of
    // the list, holding no vertices, which is why the size is 2 and not 1. The check is fatal
    // because the next lines index both entries.
    ASSERT_EQ(bones.Size(), 2);
    const auto* matrixBone = dynamic_cast<const MatrixBone*>(&bones.At(0));
    const auto* keyBone = dynamic_cast<const KeyBone*>(&bones.At(1));
    ASSERT_NE(matrixBone, nullptr);
    ASSERT_NE(keyBone, nullptr);
    EXPECT_EQ(matrixBone->Count(), 8);
    EXPECT_EQ(keyBone->Count(), 0);
    EXPECT_EQ(anim.Duration(), 900);

    // Matrix f carries frame 0 onto frame f: placement(f) x placement(0)^-1.
    const Matrix expected = CubePlacement(7) * CubePlacement(0).Inverse();
    // Frame 7 is a turn of 0.7 radians and a lift of 7, taken relative to frame 0. Elements are
    // compared within the tolerance because the bone's matrix is fitted from vertex positions
    // rather than copied from the placement.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(matrixBone->FrameMatrix(7).m[i], expected.m[i], kAnimTol) << "element " << i;
    }
    // Posed for a hit test at 450 ms: frame 5.
    anim.PoseForTest(450);
    for (std::size_t v = 0; v < kCube.size(); ++v) {
        ExpectNear(anim.Vertices()[v], sequence->GetVertex(static_cast<int>(v), 5));
    }
    // The bounds hold every frame.
    for (int f = 0; f < 10; ++f) {
        // The mesh is still posed at frame 5 here, yet its bounds must hold the corners of all ten
        // frames: they belong to the whole animation, not to the current pose. No tolerance is
        // added to the comparison.
        for (std::size_t v = 0; v < kCube.size(); ++v) {
            EXPECT_TRUE(anim.GetBounds()->Contains(sequence->GetVertex(static_cast<int>(v), f)));
        }
    }
}

TEST(BoneAnim, SingleFrameGivesIdentityAndFrameZero) {
    const auto sequence = TurningCube(1);
    BoneAnim anim(*sequence);
    ASSERT_EQ(anim.Bones().Size(), 2);
    // Casting to a reference throws when the bone has another type, so a wrong skeleton ends the
    // test here instead of leading to a null pointer.
    const auto& bone = dynamic_cast<const MatrixBone&>(anim.Bones().At(0));
    EXPECT_EQ(bone.Count(), 8);
    for (int i = 0; i < 12; ++i) {
        // Frame 0 relative to itself is no movement, although the cube of frame 0 is itself
        // shifted by (1, 2, 0).
        EXPECT_NEAR(bone.FrameMatrix(0).m[i], Matrix::Identity().m[i], kAnimTol);
    }
    // With one frame, neither a time far past the end nor a negative one may select anything else.
    EXPECT_EQ(anim.DrawFrameAt(123456), 0);
    EXPECT_EQ(anim.TestFrameAt(-5), 0);
}

TEST(BoneAnim, FramesFromTimes) {
    const auto sequence = TurningCube(10);
    BoneAnim anim(*sequence);
    // Drawing and hit testing choose frames differently. At 450 drawing stays on key frame 4, the
    // last one reached, while the hit test takes the coming frame 5. At 950, past the last key
    // time of 900, drawing holds frame 9 and the hit test has already wrapped to 0. At 1000
    // drawing starts again at 0. Negative times give frame 0 for both.
    const struct {
        int32_t time;
        int drawFrame;
        int testFrame;
    } cases[] = {
        {0, 0, 0},   {450, 4, 5}, {950, 9, 0},      {1000, 0, 1},
        {899, 8, 9}, {-50, 0, 0}, {-2000000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(anim.DrawFrameAt(c.time), c.drawFrame);
        EXPECT_EQ(anim.TestFrameAt(c.time), c.testFrame);
    }
}

TEST(BoneAnim, FramesStayWithinTheModelForOddTimes) {
    // Key frames that start late: times before the first key frame give frame 0.
    std::vector<std::unique_ptr<TriMesh>> meshes;
    // Both frames use the same cube, since only the key times matter in this test.
    meshes.push_back(MakeMesh(kCube, kCubeFaces));
    meshes.push_back(MakeMesh(kCube, kCubeFaces));
    const MeshSequence late(std::move(meshes), {500, 600}, 1);
    BoneAnim anim(late);
    // The times lie before, exactly on, between and far after the two key times. Frame numbers
    // index per-frame data, so a result outside 0 to 1 would reach past the model.
    for (int32_t t : {-1000, 0, 499, 500, 550, 10000}) {
        EXPECT_GE(anim.DrawFrameAt(t), 0);
        EXPECT_LE(anim.DrawFrameAt(t), 1);
        EXPECT_GE(anim.TestFrameAt(t), 0);
        EXPECT_LE(anim.TestFrameAt(t), 1);
    }
    EXPECT_EQ(anim.DrawFrameAt(100), 0);

    // Times running backwards give a duration below zero: always frame 0.
    std::vector<std::unique_ptr<TriMesh>> back;
    back.push_back(MakeMesh(kCube, kCubeFaces));
    back.push_back(MakeMesh(kCube, kCubeFaces));
    // The constructor is given a duration of 1, but the skinned mesh reports one below zero, so
    // its duration follows from the key times 900 and 0 and not from that argument.
    const MeshSequence backwards(std::move(back), {900, 0}, 1);
    BoneAnim reversed(backwards);
    EXPECT_LT(reversed.Duration(), 0);
    EXPECT_EQ(reversed.DrawFrameAt(300), 0);
    EXPECT_EQ(reversed.TestFrameAt(300), 0);
}

TEST(BonesList, GroupingKeepsDriftingVerticesApart) {
    // Vertex 1 is 0.0005 from vertex 0 in frame 0 and 0.002 from it in frame 5.
    const auto sequence =
        MakeSequence(10,
                     [](int f) {
                         // Only frame 5 differs, by 0.0015. A grouping that compared just the
                         // first and last frames would miss it and wrongly tie vertex 1 to vertex
                         // 0.
                         const float gap = f == 5 ? 0.002f : 0.0005f;
                         return std::vector<Vertex3>{{0, 0, 0}, {gap, 0, 0}, {5, 5, 5}};
                     },
                     {{0, 1, 2}});
    const VertexGroupBone group(0);
    EXPECT_FALSE(VertexMovesWithGroup(group, 1, *sequence));
    BonesList groups;
    groups.BuildFromSequence(*sequence);
    EXPECT_EQ(groups.Size(), 2);  // {0, 2} keep their distance; 1 drifts
    EXPECT_EQ(groups.At(0).VertexIndices(), (std::vector<int32_t>{0, 2}));
}

TEST(BonesList, UnfittableGroupsGoToTheKeyBone) {
    // Groups in vertex order: a rigid triangle (3 vertices), a rigid line of 6 vertices that
    // cannot be fitted, and a second small group; each group moves its own way.
    const auto sequence =
        MakeSequence(4,
                     [](int f) {
                         // The three groups move along different axes: the triangle by t in y, the
                         // line by 3t in z, the pair by 2t in x. Distances inside a group stay
                         // fixed while those between groups change; vertices 0 and 3 are 10 apart
                         // in frame 0 and about 10.49 in frame 1.
                         const float t = static_cast<float>(f);
                         std::vector<Vertex3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                         // Six points would be plenty, but they lie on one straight line, so a
                         // turn about that line leaves them unchanged and their positions cannot
                         // determine a full matrix.
                         for (int i = 0; i < 6; ++i) {
                             v.push_back({10.0f + static_cast<float>(i), 0, 3 * t});
                         }
                         v.push_back({20 + 2 * t, 20, 0});
                         v.push_back({21 + 2 * t, 20, 0});
                         for (std::size_t i = 0; i < 3; ++i) {
                             v[i].y += t;
                         }
                         return v;
                     },
                     {{0, 1, 2}});
    BoneAnim anim(*sequence);
    // No group earns a matrix, so the key bone is the only entry and takes over 3 + 6 + 2 = 11
    // vertices.
    ASSERT_EQ(anim.Bones().Size(), 1);
    const auto& key = dynamic_cast<const KeyBone&>(anim.Bones().At(0));
    EXPECT_EQ(key.Count(), 11);
    // Every frame poses every vertex where the sequence has it.
    for (int f = 0; f < 4; ++f) {
        // ApplyFrame receives a bare pointer, so the buffer must have room for each vertex index
        // the bones use, here 0 to 10.
        std::vector<Vertex3> posed(11);
        anim.Bones().ApplyFrame(posed.data(), f);
        for (int v = 0; v < 11; ++v) {
            ExpectNear(posed[static_cast<std::size_t>(v)], sequence->GetVertex(v, f));
        }
    }
}

TEST(BoneAnim, WrittenAndReadBackKeepsItsSkeleton) {
    const auto sequence = TurningCube(10);
    BoneAnim anim(*sequence);
    std::stringstream bytes;
    anim.Write(bytes);

    // The counts are filled while reading and checked at the end: one matrix bone with eight
    // vertices.
    LoadCounts counts;
    const auto block = ReadAnimation(bytes.str(), "anim.zel", &counts);
    auto* read = dynamic_cast<BoneAnim*>(block.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), 21);
    EXPECT_EQ(read->FrameCount(), 10);
    EXPECT_EQ(read->Times(), anim.Times());
    ASSERT_EQ(read->Bones().Size(), anim.Bones().Size());
    const auto& original = dynamic_cast<const MatrixBone&>(anim.Bones().At(0));
    const auto& copy = dynamic_cast<const MatrixBone&>(read->Bones().At(0));
    EXPECT_EQ(copy.VertexIndices(), original.VertexIndices());
    for (int f = 0; f < 10; ++f) {
        // Exact equality is intended: storing a matrix and loading it again must not change a
        // single element, so the fitting tolerance has no place here.
        EXPECT_EQ(copy.FrameMatrix(f), original.FrameMatrix(f));
    }
    for (int f = 0; f < 10; ++f) {
        for (int v = 0; v < 8; ++v) {
            // The bounds are checked against the original sequence, so the mesh that was read must
            // again cover all frames.
            EXPECT_TRUE(read->GetBounds()->Contains(sequence->GetVertex(v, f)));
        }
    }
    EXPECT_EQ(counts.matrixBones, 1);
    EXPECT_EQ(counts.boneVertices, 8);
}

TEST(MeshSequence, BlockReadsBackAsSkinnedMesh) {
    const auto sequence = TurningCube(3);
    std::stringstream bytes;
    // A key-frame sequence is written, but reading it yields a skinned mesh: the skeleton is
    // derived during loading, so callers never receive the sequence itself.
    sequence->Write(bytes);
    const auto block = ReadAnimation(bytes.str());
    auto* anim = dynamic_cast<BoneAnim*>(block.get());
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->FrameCount(), 3);
    // The sequence was built with 900, but its three key times run from 0 to 200, and that span is
    // what the skinned mesh reports.
    EXPECT_EQ(anim->Duration(), 200);
    anim->PoseForTest(0);
    // Corner 6 is (2, 2, 2) in the cube; frame 0 has no turn and shifts it to (3, 4, 2).
    ExpectNear(anim->Vertices()[6], sequence->GetVertex(6, 0));
}

// The bytes of a skinned-mesh block around a mesh; `bones` writes the bones block.
std::string SkinnedBlock(const TriMesh& mesh, int32_t frames, int32_t duration,
                         const std::vector<int32_t>& times, const std::vector<Vertex3>& base,
                         const std::function<void(std::ostream&)>& bones) {
    // A skinned-mesh block starts like a plain mesh block, so the mesh is written first and only
    // the type id in its first four bytes is replaced by 21. The copy uses the machine's own byte
    // order, which has to match the stream's.
    std::stringstream out;
    mesh.Write(out);
    std::string bytes = out.str();
    const int32_t type = 21;
    std::memcpy(bytes.data(), &type, 4);
    std::stringstream rest;
    // The order is frame count, duration, base count, key times, base vertices, bones.
    // WithHugeBaseCount relies on the base count coming third.
    blockio::WriteInt32(rest, frames);
    blockio::WriteInt32(rest, duration);
    blockio::WriteInt32(rest, static_cast<int32_t>(base.size()));
    // No separate count is written for the times; well-formed data has as many as the frame count
    // says.
    for (int32_t t : times) {
        blockio::WriteInt32(rest, t);
    }
    for (const Vertex3& v : base) {
        v.Write(rest);
    }
    bones(rest);
    return bytes + rest.str();
}

// A bones list holding one key bone over the given vertices and frames.
std::function<void(std::ostream&)> KeyBoneList(std::vector<int32_t> indices, int32_t frames) {
    // The indices and frame count are captured by value because the returned function runs after
    // this call has ended.
    return [indices, frames](std::ostream& out) {
        blockio::WriteHeader(out, 25, 1);
        blockio::WriteHeader(out, 27, 1);
        blockio::WriteInt32(out, static_cast<int32_t>(indices.size()));
        for (int32_t i : indices) {
            blockio::WriteInt32(out, i);
        }
        blockio::WriteInt32(out, frames);
        // Positions are stored frame by frame. The x value is the place k in the index list, not
        // the vertex number, so with indices {4, 6} vertex 6 would sit at x = 1.
        for (int f = 0; f < frames; ++f) {
            for (std::size_t k = 0; k < indices.size(); ++k) {
                Vertex3(static_cast<float>(k), 0, static_cast<float>(f)).Write(out);
            }
        }
        blockio::WriteEndMarker(out);
    };
}

TEST(BoneAnim, ZeroDurationReadsAsOne) {
    const auto mesh = MakeMesh(kCube, kCubeFaces);
    const auto block =
        ReadAnimation(SkinnedBlock(*mesh, 2, 0, {0, 50}, kCube, KeyBoneList({0, 1, 2, 3}, 2)));
    auto* anim = dynamic_cast<BoneAnim*>(block.get());
    ASSERT_NE(anim, nullptr);
    // The block says 0, and the reader raises it to 1.
    EXPECT_EQ(anim->Duration(), 1);
    // The mesh is left in the last frame's pose: key-bone vertex k of frame 1 is (k, 0, 1).
    ExpectNear(anim->Vertices()[2], {2, 0, 1});
}

// A skinned-mesh block whose base count claims far more vertices than follow.
std::string WithHugeBaseCount(const TriMesh& mesh) {
    // The base is empty, so the true count is 0 and no base vertices follow the claimed ones.
    std::string bytes = SkinnedBlock(mesh, 1, 100, {0}, {}, KeyBoneList({0}, 1));
    std::stringstream meshBytes;
    mesh.Write(meshBytes);
    const int32_t huge = 0x7fffffff;
    // The count sits 8 bytes after the mesh, behind the frame count and the duration at 4 bytes
    // each. Any change to the fields in SkinnedBlock must be carried over to this offset.
    std::memcpy(bytes.data() + meshBytes.str().size() + 8, &huge, 4);
    return bytes;
}

TEST(BoneAnim, BadSkeletonsAreRefusedNamingTheFile) {
    const auto mesh = MakeMesh(kCube, kCubeFaces);
    // Each case breaks one thing in an otherwise complete block. The cube has vertices 0 to 7, so
    // index 8 is the first one that is out of range.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bone index past the vertices",
         SkinnedBlock(*mesh, 2, 100, {0, 50}, kCube, KeyBoneList({0, 8}, 2))},
        {"negative bone index", SkinnedBlock(*mesh, 2, 100, {0, 50}, kCube, KeyBoneList({-1}, 2))},
        {"key bone with fewer frames",
         SkinnedBlock(*mesh, 3, 100, {0, 50, 90}, kCube, KeyBoneList({0, 1}, 2))},
        {"negative frame count", SkinnedBlock(*mesh, -3, 100, {}, kCube, KeyBoneList({0}, 2))},
        {"huge base count", WithHugeBaseCount(*mesh)},
        {"no bones list", SkinnedBlock(*mesh, 1, 100, {0}, kCube,
                                       [](std::ostream& out) { blockio::WriteEndMarker(out); })},
        {"bones list holding a mesh", SkinnedBlock(*mesh, 1, 100, {0}, kCube,
                                                   [&](std::ostream& out) {
                                                       // A mesh is a valid block by itself, but not a bone,
                                                       // so the list has to reject it by type.
                                                       blockio::WriteHeader(out, 25, 1);
                                                       mesh->Write(out);
                                                       blockio::WriteEndMarker(out);
                                                   })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only ZelError is caught, so another kind of exception, such as a failed allocation
            // for the huge count, fails the test. A missing error is recorded without stopping the
            // remaining cases.
            ReadAnimation(c.bytes, "robot.zel");
            ADD_FAILURE() << "no error";
        } catch (const ZelError& e) {
            EXPECT_NE(std::string(e.what()).find("robot.zel"), std::string::npos) << e.what();
        }
    }
}

TEST(MeshSequence, BadSequencesAreRefused) {
    // No frames.
    std::stringstream empty;
    // The header is followed by the frame count and the duration; with zero frames there is
    // nothing from which to derive a skeleton.
    blockio::WriteHeader(empty, 20, 1);
    blockio::WriteInt32(empty, 0);
    blockio::WriteInt32(empty, 100);
    EXPECT_THROW(ReadAnimation(empty.str()), ZelError);

    // Frames whose vertex counts differ.
    std::stringstream uneven;
    blockio::WriteHeader(uneven, 20, 1);
    blockio::WriteInt32(uneven, 2);
    blockio::WriteInt32(uneven, 100);
    blockio::WriteInt32(uneven, 0);
    blockio::WriteInt32(uneven, 100);
    // The first frame has eight vertices and the second three. Bones follow a vertex by its index
    // through the frames, so indices 3 to 7 would have no position in the second.
    MakeMesh(kCube, kCubeFaces)->Write(uneven);
    MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})->Write(uneven);
    EXPECT_THROW(ReadAnimation(uneven.str()), ZelError);
}

TEST(BoneAnim, PosesPerCallerUnderConcurrentHitTests) {
    // A plate that rises one unit per frame; two threads test it at frames 2 and 7.
    const auto sequence = MakeSequence(
        10,
        [](int f) {
            const float z = static_cast<float>(f);
            return std::vector<Vertex3>{{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}};
        },
        {{0, 1, 2}, {0, 2, 3}});
    BoneAnim anim(*sequence);
    // The threads only count mismatches, and the one assertion runs after they have finished.
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    const auto probe = [&](int32_t time, float height) {
        ++ready;
        // Each thread spins until the other has arrived, so that the two loops really overlap
        // instead of running one after the other.
        while (ready.load() < 2) {
        }
        for (int i = 0; i < 5000; ++i) {
            Vertex3 point;
            // The vertical segment meets the plate at a height equal to the frame number, so a
            // pose leaking in from the other thread would show as 7 instead of 2 or the reverse.
            // The point (5, 5) lies on the diagonal shared by both triangles.
            if (!anim.NearestSegmentHit(time, {5, 5, 50}, {5, 5, -50}, &point, nullptr, nullptr) ||
                std::fabs(point.z - height) > kAnimTol) {
                ++wrong;
            }
        }
    };
    std::thread early(probe, 200, 2.0f);
    std::thread late(probe, 700, 7.0f);
    // Both joins must come before the result is read, and before the locals that the threads hold
    // by reference go away.
    early.join();
    late.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(AnimationCode, NamesToCodes) {
    // Letter case does not matter, and unrecognised names give 0. Close pairs guard the matching:
    // "opening" must not stop at "Open", "Clo" is too short to match, and "F23" gives the same
    // code as "f2". NumericAnimCode skips leading space, accepts a sign and stops at the first
    // character that is no digit, so " 12ab" is 12.
    const struct {
        int (*rule)(std::string_view);
        const char* name;
        int code;
    } cases[] = {
        {TroopAnimCode, "SYXX", 0x15000}, {TroopAnimCode, "PIXX", 0x34000},
        {TroopAnimCode, "sHnO", 0x11110}, {TroopAnimCode, "KWFS", 0x22270},
        {TroopAnimCode, "F", 0x40000},    {TroopAnimCode, "", 0},
        {WeaponAnimCode, "S12", 0x612},   {WeaponAnimCode, "L", 0x100},
        {WeaponAnimCode, "f2", 0x420},    {WeaponAnimCode, "F23", 0x420},
        {WeaponAnimCode, "Zx", 0},        {DoorAnimCode, "Open", 1},
        {DoorAnimCode, "opening", 3},     {DoorAnimCode, "Closed", 2},
        {DoorAnimCode, "CLOSING", 4},     {DoorAnimCode, "Clo", 0},
        {DoorAnimCode, "Shut", 0},        {NumericAnimCode, " 12ab", 12},
        {NumericAnimCode, "-7", -7},      {NumericAnimCode, "x", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rule(c.name), c.code) << c.name;
    }
}

}  // namespace
