/*
 * Makes a soldier out of boxes, as key frames for every posture and action, and the text that
 * tells which frames show which animation code. The constructor poses each clip by joint angles
 * and appends it to one list of frames, noting its first and last index. MakeMesh turns that list
 * into meshes in the same order, and DescriptionText writes out the noted indexes, so the two
 * outputs belong together. A change to the clips alters the frame numbers of all clips after it,
 * and both outputs have to be made anew.
 */
#include "tools/contentbuilder/SoldierFigure.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "core/Matrix.h"
#include "tools/contentbuilder/MeshBuilder.h"
#include "world/BoneAnim.h"
#include "world/MeshSequence.h"
#include "world/TriMesh.h"

namespace {

using Pose = SoldierFigure::Pose;

// Indexes into the paired joint angles of a pose. Left is +x, since the figure faces -y.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr float kDegree = static_cast<float>(std::numbers::pi / 180.0);
constexpr float kTurn = static_cast<float>(2.0 * std::numbers::pi);

// Rotation about x that tilts +z towards -y (the figure's front) by `degrees`.
Matrix Pitch(float degrees) {
    const float a = degrees * kDegree;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Matrix(Vertex3(1, 0, 0), Vertex3(0, c, s), Vertex3(0, -s, c), Vertex3(0, 0, 0));
}

Matrix Move(float x, float y, float z) {
    Matrix m;
    m.SetTranslation(x, y, z);
    return m;
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Blends field by field, so a new field of Pose has to be added here too, or blended poses would
// keep its default.
Pose Mix(const Pose& a, const Pose& b, float t) {
    Pose p;
    p.height = Mix(a.height, b.height, t);
    p.back = Mix(a.back, b.back, t);
    p.body = Mix(a.body, b.body, t);
    p.spine = Mix(a.spine, b.spine, t);
    p.head = Mix(a.head, b.head, t);
    for (int side : {kLeft, kRight}) {
        p.hip[side] = Mix(a.hip[side], b.hip[side], t);
        p.knee[side] = Mix(a.knee[side], b.knee[side], t);
        p.shoulder[side] = Mix(a.shoulder[side], b.shoulder[side], t);
        p.elbow[side] = Mix(a.elbow[side], b.elbow[side], t);
    }
    return p;
}

void SetArms(Pose& p, float leftShoulder, float leftElbow, float rightShoulder, float rightElbow) {
    p.shoulder[kLeft] = leftShoulder;
    p.elbow[kLeft] = leftElbow;
    p.shoulder[kRight] = rightShoulder;
    p.elbow[kRight] = rightElbow;
}

// The arms of a pose taken from another.
Pose WithArms(Pose legs, const Pose& arms) {
    for (int side : {kLeft, kRight}) {
        legs.shoulder[side] = arms.shoulder[side];
        legs.elbow[side] = arms.elbow[side];
    }
    return legs;
}

// Rest poses of each posture: the rifle held low, and raised to aim.
Pose Rest(SoldierFigure::Posture posture) {
    Pose p;
    switch (posture) {
        case SoldierFigure::kStanding:
            SetArms(p, 35, 50, 25, 55);
            break;
        case SoldierFigure::kKneeling:
            // These angles put the figure on the ground. The right thigh is level and its shin
            // upright, so the sole is at 1.6 - 0.1 - 1.5 = 0; the left thigh leans 10 degrees
            // back, which brings its knee to 1.5 - 1.5 * cos 10 = 0.02.
            p.height = 1.6f;
            p.hip[kRight] = 90;
            p.knee[kRight] = 90;
            p.hip[kLeft] = -10;
            p.knee[kLeft] = 100;
            SetArms(p, 35, 50, 25, 55);
            break;
        case SoldierFigure::kProne:
        case SoldierFigure::kPostureCount:
            p.height = 0.42f;
            // Tips the trunk forward until it lies face down. The head then bends back by 55 of
            // the 90 degrees, so that the face looks ahead rather than into the ground.
            p.body = 90;
            p.head = -55;
            SetArms(p, 145, 30, 150, 20);
            break;
    }
    return p;
}

// The right shoulder and elbow add up so that the rifle points almost level: 82 + 5 = 87 degrees
// from hanging straight down when upright, and 170 + 5 - 90 = 85 when prone, where the trunk
// itself is turned by 90.
Pose Aimed(SoldierFigure::Posture posture) {
    Pose p = Rest(posture);
    if (posture == SoldierFigure::kProne) {
        SetArms(p, 160, 20, 170, 5);
    } else {
        SetArms(p, 70, 25, 82, 5);
    }
    return p;
}

// One step of a walking, running or crawling cycle at phase 0..1.
Pose Stride(SoldierFigure::Posture posture, float phase, bool run) {
    // At phase 0.25 s is 1: the left leg is at its farthest forward and the right at its farthest
    // back. Half a cycle later they have changed places. Only the standing posture takes notice of
    // run.
    const float s = std::sin(phase * kTurn);
    Pose p = Rest(posture);
    switch (posture) {
        case SoldierFigure::kStanding: {
            const float swing = run ? 38.0f : 22.0f;
            const float bend = run ? 70.0f : 35.0f;
            p.hip[kLeft] = swing * s;
            p.hip[kRight] = -swing * s;
            // Walking bends the knee of the leg that is behind and keeps the front one straight;
            // the crawl below does the opposite and bends the leg drawn forward.
            p.knee[kLeft] = bend * std::max(0.0f, -s);
            p.knee[kRight] = bend * std::max(0.0f, s);
            // A straight leg measures 0.1 + 1.5 + 1.5 = 3.1 from the pelvis to the sole. Walking
            // lowers the pelvis as the legs spread, while running starts lower, at 3.0, and rises
            // to 3.12 at full swing.
            p.height = run ? 3.0f + 0.12f * std::fabs(s) : 3.1f - 0.08f * std::fabs(s);
            if (run) {
                p.spine = 12;
                SetArms(p, 40, 70, 35, 70);
            }
            break;
        }
        case SoldierFigure::kKneeling:
            p.hip[kRight] += 10 * s;
            p.hip[kLeft] -= 10 * s;
            p.height += 0.1f * std::fabs(s);
            break;
        case SoldierFigure::kProne:
        case SoldierFigure::kPostureCount:
            p.hip[kLeft] = 15 * s;
            p.hip[kRight] = -15 * s;
            p.knee[kLeft] = 40 * std::max(0.0f, s);
            p.knee[kRight] = 40 * std::max(0.0f, -s);
            p.shoulder[kLeft] += 15 * s;
            p.shoulder[kRight] -= 15 * s;
            break;
    }
    return p;
}

// Lying on the back, where a standing or kneeling figure falls; face down for a prone one.
Pose Fallen(SoldierFigure::Posture posture) {
    Pose p;
    if (posture == SoldierFigure::kProne) {
        p = Rest(posture);
        p.head = -10;
        SetArms(p, 20, 10, 30, 20);
        return p;
    }
    p.height = 0.42f;
    // Positive y is behind the figure, so the pelvis lands 1.2 units back from where it stood, and
    // the -90 of the body lays the trunk out farther that way, face up.
    p.back = 1.2f;
    p.body = -90;
    p.head = 10;
    SetArms(p, 150, 20, 120, 40);
    return p;
}

// Phases stop one step short of a full turn, as AddClip closes the loop with the first pose.
// Backwards, 8 frames run from phase 1 down to 1/8, where 1 is the same pose as 0. With arms
// given, they replace those of the stride, which keeps the rifle raised while the legs move.
std::vector<Pose> Cycle(SoldierFigure::Posture posture, int frames, bool run, bool backwards,
                        const Pose* arms) {
    std::vector<Pose> poses;
    for (int i = 0; i < frames; ++i) {
        const float phase =
            static_cast<float>(backwards ? frames - i : i) / static_cast<float>(frames);
        const Pose stride = Stride(posture, phase, run);
        poses.push_back(arms != nullptr ? WithArms(stride, *arms) : stride);
    }
    return poses;
}

// The figure posed: boxes on the skeleton's bones, the rifle in the right hand.
std::unique_ptr<TriMesh> Posed(const Pose& p) {
    constexpr int kCloth = SoldierFigure::kUniformTexture;
    constexpr int kSkin = SoldierFigure::kSkinTexture;
    constexpr int kMetal = SoldierFigure::kRifleTexture;
    MeshBuilder mesh;
    // Each bone is its parent's matrix, then a move to the joint, then the turn there, so that
    // turning a joint carries along whatever hangs from it. The boxes and their order are the same
    // for every pose; only their placement differs.
    const Matrix pelvis = Move(0, p.back, p.height) * Pitch(p.body);
    mesh.AddBox(pelvis, Vertex3(-0.6f, -0.35f, -0.35f), Vertex3(0.6f, 0.35f, 0.25f), kCloth);
    const Matrix chest = pelvis * Move(0, 0, 0.25f) * Pitch(p.spine);
    mesh.AddBox(chest, Vertex3(-0.7f, -0.4f, 0), Vertex3(0.7f, 0.4f, 1.85f), kCloth);
    const Matrix head = chest * Move(0, 0, 1.9f) * Pitch(p.head);
    mesh.AddBox(head, Vertex3(-0.32f, -0.38f, 0), Vertex3(0.32f, 0.34f, 0.6f), kSkin);
    mesh.AddBox(head, Vertex3(-0.38f, -0.42f, 0.55f), Vertex3(0.38f, 0.4f, 0.95f), kCloth);
    for (int side : {kLeft, kRight}) {
        const float x = side == kLeft ? 1.0f : -1.0f;  // the figure faces -y
        // Pitch with a positive angle swings a hanging limb backwards. Hips, shoulders and elbows
        // are negated so that their positive angles go forward, while the knee keeps the sign and
        // folds the shin back.
        const Matrix thigh = pelvis * Move(0.33f * x, 0, -0.1f) * Pitch(-p.hip[side]);
        mesh.AddBox(thigh, Vertex3(-0.25f, -0.27f, -1.5f), Vertex3(0.25f, 0.27f, 0), kCloth);
        const Matrix shin = thigh * Move(0, 0, -1.5f) * Pitch(p.knee[side]);
        mesh.AddBox(shin, Vertex3(-0.22f, -0.24f, -1.35f), Vertex3(0.22f, 0.24f, 0), kCloth);
        mesh.AddBox(shin, Vertex3(-0.22f, -0.6f, -1.5f), Vertex3(0.22f, 0.25f, -1.35f), kMetal);
        const Matrix upper = chest * Move(0.9f * x, 0, 1.7f) * Pitch(-p.shoulder[side]);
        mesh.AddBox(upper, Vertex3(-0.2f, -0.2f, -1.2f), Vertex3(0.2f, 0.2f, 0), kCloth);
        const Matrix fore = upper * Move(0, 0, -1.2f) * Pitch(-p.elbow[side]);
        mesh.AddBox(fore, Vertex3(-0.18f, -0.18f, -1.0f), Vertex3(0.18f, 0.18f, 0), kCloth);
        mesh.AddBox(fore, Vertex3(-0.15f, -0.15f, -1.3f), Vertex3(0.15f, 0.15f, -1.0f), kSkin);
        if (side == kRight) {
            // The rifle lies along the forearm, its stock at the elbow, its barrel past the hand.
            mesh.AddBox(fore, Vertex3(-0.12f, -0.3f, -3.4f), Vertex3(0.12f, 0.05f, -0.2f), kMetal);
            mesh.AddBox(fore, Vertex3(-0.09f, -0.75f, -2.0f), Vertex3(0.09f, -0.3f, -1.7f), kMetal);
        }
    }
    return mesh.Finish();
}

// The clip a troop animation code shows.
SoldierFigure::Action ActionOf(char health, char stance, char move) {
    // These three health codes decide the clip alone. Any other goes on to stance and move, so 'H'
    // and 'W' show the same clips, and an unlisted move counts as walking.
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

SoldierFigure::SoldierFigure() {
    for (int n = 0; n < kPostureCount; ++n) {
        const auto posture = static_cast<Posture>(n);
        const Pose rest = Rest(posture);
        const Pose aimed = Aimed(posture);
        const bool standing = posture == kStanding;
        AddClip(posture, kStill, {rest}, false);
        AddClip(posture, kWalk, Cycle(posture, 8, false, false, nullptr), true);
        AddClip(posture, kRun, Cycle(posture, standing ? 6 : 8, standing, false, nullptr), true);
        AddClip(posture, kWalkBack, Cycle(posture, 8, false, true, nullptr), true);
        AddClip(posture, kAim, {aimed}, false);
        // The kick lifts the right arm by 8 degrees and tips trunk and head back; looping between
        // this and the aimed pose makes the firing shake.
        Pose recoil = aimed;
        recoil.shoulder[kRight] += 8;
        recoil.spine -= 4;
        recoil.head -= 3;
        AddClip(posture, kFire, {aimed, recoil}, true);
        AddClip(posture, kWalkAim, Cycle(posture, 8, false, false, &aimed), true);
        Pose struck = rest;
        struck.spine -= 18;
        struck.head -= 15;
        struck.shoulder[kLeft] = 10;
        struck.shoulder[kRight] = 10;
        AddClip(posture, kHit, {rest, Mix(rest, struck, 0.6f), struck, Mix(rest, struck, 0.4f)},
                true);
        const Pose fallen = Fallen(posture);
        std::vector<Pose> dying;
        for (int i = 0; i <= 6; ++i) {
            const float t = static_cast<float>(i) / 6.0f;
            // Ease in: the fall speeds up.
            dying.push_back(Mix(rest, fallen, t * t));
        }
        // The last step has t = 1 and so ends in the fallen pose, from which the dead clip carries
        // on without a jump. Squaring t puts the halfway step at only a quarter of the fall.
        AddClip(posture, kDying, dying, false);
        AddClip(posture, kDead, {fallen}, false);
    }
}

// A loop gets its first pose again at the end, so that the motion runs back to its start: 8
// strides take 9 frames. Both indexes are inclusive; after a first clip of one pose at 0..0, such
// a walk takes 1..9. A looping clip needs at least one pose.
void SoldierFigure::AddClip(Posture posture, Action action, std::vector<Pose> poses, bool loop) {
    if (loop) {
        poses.push_back(poses.front());
    }
    Clip& clip = clips_[posture][action];
    clip.first = static_cast<int>(frames_.size());
    frames_.insert(frames_.end(), poses.begin(), poses.end());
    clip.last = static_cast<int>(frames_.size()) - 1;
}

std::unique_ptr<BoneAnim> SoldierFigure::MakeMesh() const {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    std::vector<int32_t> times;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        meshes.push_back(Posed(frames_[i]));
        times.push_back(static_cast<int32_t>(i) * kFrameStep);
    }
    // Read before times is moved into the sequence. The duration is the time of the last frame,
    // not one step beyond it.
    const int32_t duration = times.back();
    const MeshSequence sequence(std::move(meshes), std::move(times), duration);
    return std::make_unique<BoneAnim>(sequence);
}

std::string SoldierFigure::DescriptionText(const std::string& model) const {
    struct Anim {
        std::string type;
        SoldierFigure::Clip clip;
    };
    std::vector<Anim> anims;
    // Indexed by Posture, so the letters must follow the order of that enumeration, and a new
    // posture needs a letter here.
    const char postures[] = {'S', 'K', 'P'};
    for (int p = 0; p < SoldierFigure::kPostureCount; ++p) {
        const auto posture = static_cast<SoldierFigure::Posture>(p);
        for (char health : {'H', 'W'}) {
            for (char stance : {'N', 'F'}) {
                for (char move : {'O', 'N', 'R', 'F', 'B', 'K', 'S'}) {
                    const std::string type{postures[p], health, stance, move};
                    anims.push_back({type, ClipOf(posture, ActionOf(health, stance, move))});
                }
            }
        }
        for (char health : {'D', 'I', 'Y'}) {
            const std::string type{postures[p], health, 'X', 'X'};
            anims.push_back({type, ClipOf(posture, ActionOf(health, 'X', 'X'))});
        }
    }
    // The text is written only now because its header gives the number of animations: 2 * 2 * 7 +
    // 3 = 31 for each posture.
    std::ostringstream text;
    text << "[Info]\nType=Troop\nWidth=2.5\nHeight=6.5\n"
         << "WalkSpeed=0.012\nJogSpeed=0.018\nRunSpeed=0.025\n"
         << "StandOff=0 0 5.25\nCrouchOff=0 0 3.5\nProneOff=0 0 1.5\n"
         << "Kneel=yes\nProne=yes\nFly=no\n\n"
         << "[Weapons]\n1=VXAN17.rof\n\n[Bullets]\n1=laser.rof\n\n[HUD]\nMain=Player.hud\n\n"
         << "[Sounds]\nArrive=arrive.wav\n\n"
         << "[Stats]\nNumRooms=1\nNumAnims=" << anims.size() << "\n\n"
         << "[Room1]\nRoom=" << model << "\nNumAttach=0\n";
    // Sections are numbered in rising order, so that no number is found under a longer one.
    for (std::size_t i = 0; i < anims.size(); ++i) {
        text << "\n[" << i + 1 << "]\nRoom=1\nFirstFrame=" << anims[i].clip.first
             << "\nLastFrame=" << anims[i].clip.last << "\nType=" << anims[i].type << "\n";
    }
    return text.str();
}
