#pragma once
// The weapons a player can carry, as the first-person view shows them: each a low-polygon model
// of boxes held at the lower right of the view, drawn from its own model's camera, and its
// weapon description over that model. A weapon that shoots has a firing animation (the weapon
// kicks back and its muzzle rises, then it settles), which sets how fast it repeats with the
// trigger held; the others only their ready pose.
#include <memory>
#include <string>
#include <vector>

class BoneAnim;
class Matrix;

class WeaponModel {
public:
    // Spacing of the key frames in ms.
    static constexpr int kFrameStep = 100;
    // The key frames: the ready pose, then the firing recoil back to it.
    static constexpr int kReadyFrame = 0;
    static constexpr int kFireFirst = 0;
    static constexpr int kFireLast = 3;
    static constexpr int kFrameCount = 4;

    // The textures of every weapon model, by index into its texture list.
    static constexpr int kMetalTexture = 0;
    static constexpr int kTrimTexture = 1;
    static const char* const kTextures[2];

    // The look of a weapon: boxes in the weapon's frame (x right, y out of the view's centre
    // towards the muzzle, z up), from the grip at the origin.
    enum class Look { kRifle, kCarbine, kSniper, kSaw, kCannon, kMortar, kPad, kDisrupter };

    struct Weapon {
        const char* description;  // the weapon description file
        const char* model;        // its model (a room file)
        Look look;
        bool shoots;
    };
    // The default weapon of the troop descriptions and the eight of the launcher's weapon table.
    static const std::vector<Weapon>& Weapons();

    // The key frames of a weapon as one animated mesh (a new one each call).
    static std::unique_ptr<BoneAnim> MakeMesh(Look look);
    // The camera placement of the weapon's model: the player's eye, looking along -y.
    static Matrix CameraPlacement();
    // The text of the weapon description over its model.
    static std::string DescriptionText(const Weapon& weapon);
};
