#pragma once
// The soldier of the troop descriptions: a low-polygon human of boxes on a skeleton (pelvis,
// torso, head, two-part arms and legs, feet) holding a rifle in its hands, posed key frame by
// key frame for every clip a character shows: still, walking and running, aiming, firing, hit,
// dying and dead, standing, kneeling and prone. The key frames become one skinned mesh, whose
// skeleton the world model derives from the frames; the clips are runs of its frames.
#include <memory>
#include <string>
#include <vector>

class BoneAnim;

class SoldierFigure {
public:
    // Spacing of the key frames in ms.
    static constexpr int kFrameStep = 100;

    // Postures, in the order of their animation letters S, K, P.
    enum Posture { kStanding, kKneeling, kProne, kPostureCount };
    // What the figure does.
    enum Action {
        kStill,
        kWalk,
        kRun,
        kWalkBack,
        kAim,
        kFire,
        kWalkAim,
        kHit,
        kDying,
        kDead,
        kActionCount
    };

    // A run of key frames: FirstFrame..LastFrame of the description. Looping clips repeat
    // their first pose at their end.
    struct Clip {
        int first = 0;
        int last = 0;
    };

    // The figure's textures, by index into the model's texture list.
    static constexpr int kUniformTexture = 0;
    static constexpr int kSkinTexture = 1;
    static constexpr int kRifleTexture = 2;

    // Poses every clip.
    SoldierFigure();

    // The skinned mesh of all key frames (a new one each call).
    std::unique_ptr<BoneAnim> MakeMesh() const;
    // The text of a troop description over the figure's model file: one animation per
    // animation code a character takes standing, kneeling or prone.
    std::string DescriptionText(const std::string& model) const;
    const Clip& ClipOf(Posture posture, Action action) const { return clips_[posture][action]; }
    int FrameCount() const { return static_cast<int>(frames_.size()); }

    // Joint values of one key frame; angles in degrees. Positive pitches lean the body and
    // spine forward and swing the limbs forward; knees bend backwards, elbows forwards.
    struct Pose {
        float height = 3.1f;  // of the pelvis above the floor
        float back = 0.0f;    // pelvis behind the origin (a falling body)
        float body = 0.0f;    // pitch of the whole body about the pelvis
        float spine = 0.0f;
        float head = 0.0f;
        float hip[2] = {0, 0};  // left, right
        float knee[2] = {0, 0};
        float shoulder[2] = {0, 0};
        float elbow[2] = {0, 0};
    };

private:
    void AddClip(Posture posture, Action action, std::vector<Pose> poses, bool loop);

    std::vector<Pose> frames_;
    Clip clips_[kPostureCount][kActionCount];
};
