/*
 * Turns a weapon's look into an animated mesh and its table entry into description text. MakeMesh
 * builds the same boxes once for each key frame, each time through a matrix that joins the hand's
 * hold with that frame's recoil, and gathers the meshes and their times into a MeshSequence for
 * the BoneAnim. DescriptionText refers to those frames by number, so the recoil table, the frame
 * constants in the header and the text must change together.
 */
#include "tools/contentbuilder/WeaponModel.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

#include "core/Matrix.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "world/BoneAnim.h"
#include "world/MeshSequence.h"
#include "world/TriMesh.h"

namespace {

constexpr float kDegree = static_cast<float>(std::numbers::pi / 180.0);
constexpr int kMetal = WeaponModel::kMetalTexture;
constexpr int kTrim = WeaponModel::kTrimTexture;

// Where the hand holds a weapon in the view: right of and below the eye, out past the near
// distance of the weapon's view, so that the barrel reaches towards the centre.
const Vertex3 kGrip(0.6f, 1.3f, -0.65f);
const Vertex3 kPadGrip(0.3f, 1.2f, -0.6f);

// The recoil of each key frame: how far the weapon moves back (m) and its muzzle rises (deg).
struct Recoil {
    float back;
    float rise;
};
// One entry per key frame, kFrameStep apart: the kick peaks at 100 ms, eases at 200 ms and is over
// at 300 ms. The first and last entries are equal, so that firing leaves the ready pose and
// returns to it without a jump.
constexpr Recoil kRecoil[WeaponModel::kFrameCount] = {{0, 0}, {0.25f, 6}, {0.1f, 2}, {0, 0}};

// Rotation about x that lifts +y towards +z by `degrees`.
Matrix Rise(float degrees) {
    const float a = degrees * kDegree;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Matrix(Vertex3(1, 0, 0), Vertex3(0, c, s), Vertex3(0, -s, c), Vertex3(0, 0, 0));
}

Matrix Move(const Vertex3& to) {
    Matrix m;
    m.SetTranslation(to.x, to.y, to.z);
    return m;
}

// A box from (x0, y0, z0) to (x1, y1, z1) of the weapon's frame.
void Box(MeshBuilder& mesh, const Matrix& frame, float x0, float y0, float z0, float x1, float y1,
         float z1, int texture) {
    mesh.AddBox(frame, Vertex3(x0, y0, z0), Vertex3(x1, y1, z1), texture);
}

// The boxes of a weapon in its frame: x right, y towards the muzzle, z up, the grip at the origin.
void AddLook(MeshBuilder& mesh, const Matrix& f, WeaponModel::Look look) {
    using Look = WeaponModel::Look;
    // Parts join at a shared plane, as the rifle's body and barrel do at y = 0.6. Trim may stand
    // slightly proud, as the carbine's band at x = 0.12 does over a body at 0.11, so that the two
    // surfaces do not coincide. A look without a case here would add no boxes.
    switch (look) {
        case Look::kRifle:
            Box(mesh, f, -0.09f, -0.6f, -0.12f, 0.09f, 0.6f, 0.1f, kMetal);
            Box(mesh, f, -0.04f, 0.6f, -0.04f, 0.04f, 1.9f, 0.04f, kMetal);
            Box(mesh, f, -0.06f, 0.1f, -0.45f, 0.06f, 0.35f, -0.12f, kTrim);
            Box(mesh, f, -0.03f, -0.3f, 0.1f, 0.03f, 0.2f, 0.16f, kTrim);
            break;
        case Look::kCarbine:
            Box(mesh, f, -0.11f, -0.5f, -0.15f, 0.11f, 0.5f, 0.12f, kMetal);
            Box(mesh, f, -0.05f, 0.5f, -0.05f, 0.05f, 1.4f, 0.05f, kMetal);
            Box(mesh, f, -0.12f, -0.2f, -0.02f, 0.12f, 0.3f, 0.04f, kTrim);
            Box(mesh, f, -0.07f, 0.0f, -0.5f, 0.07f, 0.25f, -0.15f, kMetal);
            break;
        case Look::kSniper:
            Box(mesh, f, -0.08f, -0.6f, -0.11f, 0.08f, 0.5f, 0.08f, kMetal);
            Box(mesh, f, -0.035f, 0.5f, -0.035f, 0.035f, 2.6f, 0.035f, kMetal);
            // This box starts at z = 0.12, above the body's top at 0.08; the next one fills the
            // gap and carries it.
            Box(mesh, f, -0.07f, -0.35f, 0.12f, 0.07f, 0.45f, 0.26f, kTrim);
            Box(mesh, f, -0.03f, -0.1f, 0.08f, 0.03f, 0.1f, 0.12f, kMetal);
            break;
        case Look::kSaw:
            Box(mesh, f, -0.15f, -0.6f, -0.2f, 0.15f, 0.7f, 0.14f, kMetal);
            Box(mesh, f, -0.06f, 0.7f, -0.06f, 0.06f, 1.7f, 0.06f, kMetal);
            Box(mesh, f, -0.45f, -0.1f, -0.35f, -0.15f, 0.4f, 0.05f, kTrim);
            Box(mesh, f, -0.09f, 1.2f, -0.09f, 0.09f, 1.35f, 0.09f, kTrim);
            break;
        case Look::kCannon:
            Box(mesh, f, -0.22f, -0.6f, -0.22f, 0.22f, 2.0f, 0.22f, kMetal);
            // Ends at y = 2.05, past the tube's end at 2.0, so that the two front faces are not in
            // one plane.
            Box(mesh, f, -0.27f, 1.8f, -0.27f, 0.27f, 2.05f, 0.27f, kTrim);
            Box(mesh, f, -0.08f, -0.2f, -0.5f, 0.08f, 0.1f, -0.22f, kMetal);
            break;
        case Look::kMortar:
            Box(mesh, f, -0.3f, -0.4f, -0.3f, 0.3f, 1.4f, 0.3f, kMetal);
            Box(mesh, f, -0.36f, 1.25f, -0.36f, 0.36f, 1.45f, 0.36f, kTrim);
            Box(mesh, f, -0.4f, -0.45f, -0.4f, 0.4f, -0.3f, 0.4f, kTrim);
            break;
        case Look::kPad:
            Box(mesh, f, -0.3f, 0.0f, -0.05f, 0.3f, 0.45f, 0.0f, kMetal);
            Box(mesh, f, -0.25f, 0.05f, 0.0f, 0.25f, 0.4f, 0.02f, kTrim);
            break;
        case Look::kDisrupter:
            Box(mesh, f, -0.16f, -0.5f, -0.16f, 0.16f, 0.8f, 0.12f, kMetal);
            Box(mesh, f, -0.14f, 0.8f, -0.03f, -0.08f, 1.5f, 0.03f, kTrim);
            Box(mesh, f, 0.08f, 0.8f, -0.03f, 0.14f, 1.5f, 0.03f, kTrim);
            Box(mesh, f, -0.06f, -0.1f, -0.45f, 0.06f, 0.15f, -0.16f, kMetal);
            break;
    }
}

}  // namespace

// The order is fixed by kMetalTexture (0) and kTrimTexture (1), which the boxes carry as indices.
const char* const WeaponModel::kTextures[2] = {"GUNMETAL", "HAZARD"};

const std::vector<WeaponModel::Weapon>& WeaponModel::Weapons() {
    // Built on the first call and shared by all later ones. Two entries use the same look, so nine
    // weapons need only eight sets of boxes.
    static const std::vector<Weapon> weapons = {
        {"VXAN17.rof", "VXAN17.zel", Look::kCarbine, true},
        {"UNRifle.rof", "UNRifle.zel", Look::kRifle, true},
        {"Sniper.rof", "Sniper.zel", Look::kSniper, true},
        {"UNSaw.rof", "UNSaw.zel", Look::kSaw, true},
        {"VXASaw.rof", "VXASaw.zel", Look::kSaw, true},
        {"VXACannon.rof", "VXACannon.zel", Look::kCannon, true},
        {"Mortar.rof", "Mortar.zel", Look::kMortar, true},
        {"HandPad.rof", "HandPad.zel", Look::kPad, false},
        {"Disrupter.rof", "Disrupter.zel", Look::kDisrupter, false},
    };
    return weapons;
}

std::unique_ptr<BoneAnim> WeaponModel::MakeMesh(Look look) {
    // With the 35 degree tilt the pad's far edge, 0.45 from the grip, lies about 0.26 higher than
    // its near edge, which turns the face towards the eye.
    const bool pad = look == Look::kPad;
    // The pad is held flat and tilted towards the eye; the others level.
    const Matrix hold = Move(pad ? kPadGrip : kGrip) * Rise(pad ? 35.0f : 0.0f);
    std::vector<std::unique_ptr<TriMesh>> frames;
    std::vector<int32_t> times;
    // Each look gets all four frames, the pad included; a weapon that does not shoot merely has no
    // animation that plays beyond the first.
    for (int i = 0; i < kFrameCount; ++i) {
        const Recoil& recoil = kRecoil[i];
        MeshBuilder mesh;
        // The order of the factors matters: the muzzle must rise about the grip while that is
        // still at the origin, before the kick and the hand's offset move it. For the rifle's
        // muzzle at y = 1.9, frame 1 gives y = 1.9 * cos 6 - 0.25 + 1.3 = 2.94 and z = 1.9 * sin 6
        // - 0.65 = -0.45, against 3.2 and -0.65 at rest.
        AddLook(mesh, hold * Move(Vertex3(0, -recoil.back, 0)) * Rise(recoil.rise), look);
        frames.push_back(mesh.Finish());
        times.push_back(i * kFrameStep);
    }
    // Read before the times are moved into the sequence, which would leave nothing to read. The
    // last key is at 3 * 100 = 300 ms.
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(frames), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

Matrix WeaponModel::CameraPlacement() {
    // Looking along +y with z up: x is the view's right.
    return Matrix(Vertex3(1, 0, 0), Vertex3(0, 0, 1), Vertex3(0, -1, 0), Vertex3(0, 0, 0));
}

std::string WeaponModel::DescriptionText(const Weapon& weapon) {
    std::ostringstream text;
    text << "[Info]\nType=Weapon\nFocal=26.25\nNear=0.5\nHUD=\n\n";
    if (weapon.shoots) {
        text << "[Bullets]\n1=laser.rof\n\n";
    }
    // These counts must agree with the sections written below: two animations and one mode with
    // one launch for a weapon that shoots, otherwise one animation and no mode.
    const int modes = weapon.shoots ? 1 : 0;
    text << "[Stats]\nNumRooms=1\nNumAnims=" << (weapon.shoots ? 2 : 1) << "\nNumModes=" << modes
         << "\nNumLaunchs=" << modes << "\n\n";
    if (weapon.shoots) {
        text << "[Mode1]\nLaunch=1\nNumLaunchs=1\nHUD=\n\n"
             << "[Launch1]\nOffsetRight=0.3\nOffsetDown=0.4\nOffsetOut=1.0\nBullet=laser.rof\n"
             << "Time=0\n\n";
    }
    // Animation 1 starts and ends on the ready frame and so holds it; animation 2, where present,
    // runs through frames 0 to 3.
    text << "[Room1]\nRoom=" << weapon.model << "\nNumAttach=0\n\n"
         << "[1]\nRoom=1\nFirstFrame=" << kReadyFrame << "\nLastFrame=" << kReadyFrame
         << "\nType=Q1\n";
    if (weapon.shoots) {
        text << "\n[2]\nRoom=1\nFirstFrame=" << kFireFirst << "\nLastFrame=" << kFireLast
             << "\nType=F1\n";
    }
    return text.str();
}
