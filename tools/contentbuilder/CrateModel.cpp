#include "tools/contentbuilder/CrateModel.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "core/Matrix.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "world/BoneAnim.h"
#include "world/MeshSequence.h"
#include "world/TriMesh.h"

namespace {

// Spacing of the key frames in ms.
constexpr int32_t kCrateFrameStep = 100;

// The crate: whole, dented, breaking apart over four frames, and its wreck. Sides of 3 units
// standing on the floor around the origin.
struct CrateFrames {
    static constexpr int kWhole = 0;
    static constexpr int kDented = 1;
    static constexpr int kBreakFirst = 2;
    static constexpr int kBreakLast = 5;
    static constexpr int kCount = 6;
    static constexpr float kHalf = 1.5f;
    static constexpr float kWall = 0.2f;
};

// The crate as six boards; `open` 0 stands it closed, 1 lays every board flat on the floor;
// `shift` pushes the lid aside. Every board moves rigidly.
std::unique_ptr<TriMesh> CrateMesh(float open, float shift) {
    constexpr float h = CrateFrames::kHalf;
    constexpr float w = CrateFrames::kWall;
    MeshBuilder mesh;
    const float top = 2 * h;
    // Floor board and lid: the lid drops as the crate breaks.
    mesh.AddBox(Matrix(), Vertex3(-h, -h, 0), Vertex3(h, h, w), 0);
    Matrix lid;
    lid.SetTranslation(shift, 0, (top - w) * (1 - open));
    mesh.AddBox(lid, Vertex3(-h, -h, w), Vertex3(h, h, 2 * w), 0);
    // Four walls hinged at their foot, falling outwards.
    const float c = std::cos(open * 1.5f);
    const float s = std::sin(open * 1.5f);
    for (int side = 0; side < 4; ++side) {
        Matrix wall;
        wall.RotationZ(static_cast<float>(side) * 1.5707964f);
        // The front wall (at -y) tips over outwards about its foot.
        const Matrix hinge(Vertex3(1, 0, 0), Vertex3(0, c, s), Vertex3(0, -s, c),
                           Vertex3(0, -h, 0));
        mesh.AddBox(wall * hinge, Vertex3(-h, 0, 0), Vertex3(h, w, top), 0);
    }
    return mesh.Finish();
}

}  // namespace

std::unique_ptr<BoneAnim> CrateModel::MakeMesh() {
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    for (int i = 0; i < CrateFrames::kCount; ++i) {
        const float open =
            i < CrateFrames::kBreakFirst
                ? 0.0f
                : static_cast<float>(i - CrateFrames::kBreakFirst) /
                      static_cast<float>(CrateFrames::kBreakLast - CrateFrames::kBreakFirst);
        frames.push_back(CrateMesh(open, i == CrateFrames::kWhole ? 0.0f : 0.6f));
        times.push_back(i * kCrateFrameStep);
    }
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(frames), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

std::string CrateModel::DescriptionText() {
    std::ostringstream text;
    text << "[Info]\nType=Destroyable\nWidth=3.0\nHeight=3.0\nHits=40\nCorpse=yes\n\n"
         << "[Stats]\nNumRooms=1\nNumAnims=4\n\n"
         << "[Room1]\nRoom=Crate.zel\nNumAttach=0\n";
    const struct {
        int first, last;
    } anims[] = {{CrateFrames::kWhole, CrateFrames::kWhole},
                 {CrateFrames::kDented, CrateFrames::kDented},
                 {CrateFrames::kBreakFirst, CrateFrames::kBreakLast},
                 {CrateFrames::kBreakLast, CrateFrames::kBreakLast}};
    for (int n = 1; n <= 4; ++n) {
        const auto& anim = anims[n - 1];
        text << "\n[" << n << "]\nRoom=1\nFirstFrame=" << anim.first << "\nLastFrame=" << anim.last
             << "\nType=" << n << "\n";
    }
    return text.str();
}
