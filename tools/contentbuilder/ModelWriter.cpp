#include "tools/contentbuilder/ModelWriter.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "core/Matrix.h"
#include "core/ZelError.h"
#include "tools/contentbuilder/LevelPlan.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SoldierFigure.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshSequence.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

const ModelWriter::Side ModelWriter::kSides[] = {
    {"Trooper.rof", "Soldier50.zel", "TEAM50"},
    {"VXA_NCO.rof", "Soldier50.zel", "TEAM50"},
    {"Raider.rof", "Soldier100.zel", "TEAM100"},
};
const int ModelWriter::kSideCount = static_cast<int>(std::size(kSides));

namespace {

constexpr const char* kSkin = "SKIN";
constexpr const char* kRifle = "GUNMETAL";
constexpr const char* kCrate = "CRATE";
constexpr const char* kDoor = "MACHINE";

// A room used as a model: its meshes, no lights (drawn at full brightness), and the portal
// a door model is placed by.
std::string ModelBytes(std::unique_ptr<DrawableList> objects, std::vector<std::string> textures,
                       std::unique_ptr<DrawableList> portals = std::make_unique<DrawableList>()) {
    const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                        std::make_unique<TextureList>(std::move(textures)), std::move(portals),
                        std::make_unique<LightmapList>(), std::make_unique<DrawableList>());
    std::ostringstream bytes(std::ios::binary);
    model.Write(bytes);
    return bytes.str();
}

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

std::unique_ptr<BoneAnim> CrateAnimation() {
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    for (int i = 0; i < CrateFrames::kCount; ++i) {
        const float open =
            i < CrateFrames::kBreakFirst
                ? 0.0f
                : static_cast<float>(i - CrateFrames::kBreakFirst) /
                      static_cast<float>(CrateFrames::kBreakLast - CrateFrames::kBreakFirst);
        frames.push_back(CrateMesh(open, i == CrateFrames::kWhole ? 0.0f : 0.6f));
        times.push_back(i * SoldierFigure::kFrameStep);
    }
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(frames), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

std::string CrateText() {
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

std::unique_ptr<BoneAnim> DoorAnimation() {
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
        times.push_back(i * SoldierFigure::kFrameStep);
    }
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(frames), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

// The portal of the door model, made as the level makes a doorway's portal: from its lower
// corner up the height, then along the wall.
std::unique_ptr<DrawableList> DoorPortal() {
    MeshBuilder mesh;
    mesh.AddQuad(Vertex3(-DoorFrames::kHalfWidth, 0, -DoorFrames::kHalfHeight),
                 Vertex3(0, 0, DoorPlan::kDoorHeight), Vertex3(DoorPlan::kDoorWidth, 0, 0), -1, 0,
                 0, 0, 0, 0, 0);
    auto portals = std::make_unique<DrawableList>();
    portals->Append(new Portal(mesh.Finish(), 1));
    return portals;
}

std::string DoorText() {
    std::ostringstream text;
    text << "[Info]\nType=Door\nRange=6.0\nRest=2.0\nDoorType=1\n\n"
         << "[Stats]\nNumRooms=1\nNumAnims=4\n\n"
         << "[Room1]\nRoom=Door.zel\nNumAttach=0\n";
    const struct {
        const char* type;
        int first, last;
    } anims[] = {{"Closed", DoorFrames::kClosed, DoorFrames::kClosed},
                 {"Opening", DoorFrames::kClosed, DoorFrames::kOpen},
                 {"Open", DoorFrames::kOpen, DoorFrames::kOpen},
                 {"Closing", DoorFrames::kOpen, DoorFrames::kCount - 1}};
    for (int n = 1; n <= 4; ++n) {
        const auto& anim = anims[n - 1];
        text << "\n[" << n << "]\nRoom=1\nFirstFrame=" << anim.first << "\nLastFrame=" << anim.last
             << "\nType=" << anim.type << "\n";
    }
    return text.str();
}

// The clip a troop animation code shows.
SoldierFigure::Action ActionOf(char health, char stance, char move) {
    switch (health) {
        case 'D':
            return SoldierFigure::kDead;
        case 'I':
            return SoldierFigure::kHit;
        case 'Y':
            return SoldierFigure::kDying;
        default:
            break;
    }
    const bool firing = stance == 'F';
    switch (move) {
        case 'S':
            return firing ? SoldierFigure::kFire : SoldierFigure::kStill;
        case 'R':
        case 'F':
            return firing ? SoldierFigure::kWalkAim : SoldierFigure::kRun;
        case 'B':
        case 'K':
            return firing ? SoldierFigure::kWalkAim : SoldierFigure::kWalkBack;
        default:
            return firing ? SoldierFigure::kWalkAim : SoldierFigure::kWalk;
    }
}

}  // namespace

std::string ModelWriter::TroopText(const SoldierFigure& figure, const std::string& model) {
    struct Anim {
        std::string type;
        SoldierFigure::Clip clip;
    };
    std::vector<Anim> anims;
    const char postures[] = {'S', 'K', 'P'};
    for (int p = 0; p < SoldierFigure::kPostureCount; ++p) {
        const auto posture = static_cast<SoldierFigure::Posture>(p);
        for (char health : {'H', 'W'}) {
            for (char stance : {'N', 'F'}) {
                for (char move : {'O', 'N', 'R', 'F', 'B', 'K', 'S'}) {
                    const std::string type{postures[p], health, stance, move};
                    anims.push_back({type, figure.ClipOf(posture, ActionOf(health, stance, move))});
                }
            }
        }
        for (char health : {'D', 'I', 'Y'}) {
            const std::string type{postures[p], health, 'X', 'X'};
            anims.push_back({type, figure.ClipOf(posture, ActionOf(health, 'X', 'X'))});
        }
    }
    std::ostringstream text;
    text << "[Info]\nType=Troop\nWidth=2.5\nHeight=6.5\n"
         << "WalkSpeed=0.012\nJogSpeed=0.018\nRunSpeed=0.025\n"
         << "StandOff=0 0 5.25\nCrouchOff=0 0 3.5\nProneOff=0 0 1.5\n"
         << "Kneel=yes\nProne=yes\nFly=no\n\n"
         << "[Weapons]\n1=VXAN17.rof\n\n[Bullets]\n1=laser.rof\n\n"
         << "[Stats]\nNumRooms=1\nNumAnims=" << anims.size() << "\n\n"
         << "[Room1]\nRoom=" << model << "\nNumAttach=0\n";
    // Sections are numbered in rising order, so that no number is found under a longer one.
    for (std::size_t i = 0; i < anims.size(); ++i) {
        text << "\n[" << i + 1 << "]\nRoom=1\nFirstFrame=" << anims[i].clip.first
             << "\nLastFrame=" << anims[i].clip.last << "\nType=" << anims[i].type << "\n";
    }
    return text.str();
}

std::string ModelWriter::TextureName(const std::string& name) const {
    const TexturePlan* plan = textures_.Find(name);
    if (plan == nullptr) {
        throw ZelError("The texture catalogue has no texture " + name + " for the models");
    }
    return plan->ListName();
}

void ModelWriter::Write(const fs::path& /*data*/, RunFolder& out) {
    const SoldierFigure figure;
    for (const Side& side : kSides) {
        if (!out.Has(side.model)) {
            auto objects = std::make_unique<DrawableList>();
            objects->Append(figure.MakeMesh().release());
            out.WriteFile(side.model,
                          ModelBytes(std::move(objects), {TextureName(side.uniform),
                                                          TextureName(kSkin), TextureName(kRifle)}),
                          "the soldier figure");
        }
        out.WriteFile(side.description, TroopText(figure, side.model), "the soldier figure");
    }
    auto crate = std::make_unique<DrawableList>();
    crate->Append(CrateAnimation().release());
    out.WriteFile("Crate.zel", ModelBytes(std::move(crate), {TextureName(kCrate)}), "the crate");
    out.WriteFile("Crate.rof", CrateText(), "the crate");
    auto door = std::make_unique<DrawableList>();
    door->Append(DoorAnimation().release());
    out.WriteFile("Door.zel", ModelBytes(std::move(door), {TextureName(kDoor)}, DoorPortal()),
                  "the door");
    out.WriteFile("Door.rof", DoorText(), "the door");
}
