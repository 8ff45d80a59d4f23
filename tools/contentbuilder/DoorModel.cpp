#include "tools/contentbuilder/DoorModel.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "core/Matrix.h"
#include "tools/contentbuilder/LevelPlan.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/MeshSequence.h"
#include "world/Portal.h"
#include "world/TriMesh.h"

namespace {

// Spacing of the key frames in ms.
constexpr int32_t kDoorFrameStep = 100;

// The door of a default doorway (5 wide, 8 high), in the frame of its portal: the portal lies in
// the plane y = 0 with its centre at the origin, spanning x and z the way a level's doorway
// spans its wall and height. Two leaves meet at mid-height; opening, the upper one rises into
// the wall above the doorway and the lower one sinks below the floor. The pair looks the same
// from either side of the portal.
struct DoorFrames {
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 4;
    static constexpr int kCount = 9;  // closed, opening .. open, closing .. closed
    static constexpr float kHalfWidth = DoorPlan::kDoorWidth / 2;
    static constexpr float kHalfHeight = DoorPlan::kDoorHeight / 2;
    static constexpr float kThickness = 0.2f;
};

}  // namespace

std::unique_ptr<BoneAnim> DoorModel::MakeMesh() {
    constexpr float w = DoorFrames::kHalfWidth;
    constexpr float h = DoorFrames::kHalfHeight;
    constexpr float d = DoorFrames::kThickness;
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    for (int i = 0; i < DoorFrames::kCount; ++i) {
        const int step = i <= DoorFrames::kOpen ? i : DoorFrames::kCount - 1 - i;
        const float shift = (h + 0.1f) * static_cast<float>(step) / DoorFrames::kOpen;
        MeshBuilder mesh;
        Matrix upper;
        upper.SetTranslation(0, 0, shift);
        mesh.AddBox(upper, Vertex3(-w, -d, 0), Vertex3(w, d, h), 0);
        Matrix lower;
        lower.SetTranslation(0, 0, -shift);
        mesh.AddBox(lower, Vertex3(-w, -d, -h), Vertex3(w, d, 0), 0);
        frames.push_back(mesh.Finish());
        times.push_back(i * kDoorFrameStep);
    }
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(frames), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

// The portal of the door model, made as the level makes a doorway's portal: from its lower
// corner up the height, then along the wall.
std::unique_ptr<DrawableList> DoorModel::MakePortals() {
    MeshBuilder mesh;
    mesh.AddQuad(Vertex3(-DoorFrames::kHalfWidth, 0, -DoorFrames::kHalfHeight),
                 Vertex3(0, 0, DoorPlan::kDoorHeight), Vertex3(DoorPlan::kDoorWidth, 0, 0), -1, 0,
                 0, 0, 0, 0, 0);
    auto portals = std::make_unique<DrawableList>();
    portals->Append(std::make_unique<Portal>(mesh.Finish(), 1));
    return portals;
}

std::string DoorModel::DescriptionText() {
    std::ostringstream text;
    text << "[Info]\nType=Door\nRange=6.0\nRest=2.0\nDoorType=1\n\n"
         << "[Stats]\nNumRooms=1\nNumAnims=4\n\n"
         << "[Room1]\nRoom=Door.zel\nNumAttach=0\n";
    // Opening and closing each have a sound of their own, played at the doorway.
    const struct {
        const char* type;
        int first, last;
        const char* sound;
    } anims[] = {{"Closed", DoorFrames::kClosed, DoorFrames::kClosed, nullptr},
                 {"Opening", DoorFrames::kClosed, DoorFrames::kOpen, "dooropen.wav"},
                 {"Open", DoorFrames::kOpen, DoorFrames::kOpen, nullptr},
                 {"Closing", DoorFrames::kOpen, DoorFrames::kCount - 1, "doorclose.wav"}};
    for (int n = 1; n <= 4; ++n) {
        const auto& anim = anims[n - 1];
        text << "\n[" << n << "]\nRoom=1\nFirstFrame=" << anim.first << "\nLastFrame=" << anim.last
             << "\nType=" << anim.type << "\n";
        if (anim.sound != nullptr)
            text << "Sound=" << anim.sound << "\n";
    }
    return text.str();
}
