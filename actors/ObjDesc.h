#pragma once
// Base of every object description: the shared, read-once contents of a ".ROF" file that all
// world objects and doors of that kind point to. Descriptions are built by the game's
// description cache (AssetLibrary::GetDescription) and live until the Game is destroyed.
#include <array>
#include <cstdint>
#include <string>

#include "core/Matrix.h"
#include "core/Vertex3.h"

class ActorContext;
class Renderer;
class Sound;
class ZelAnchor;
class fwini;

// Kind numbers returned by ObjDesc::GetType.
enum DescriptionType : int {
    kDescObject = 29,
    kDescTroop = 31,
    kDescLaser = 39,
    kDescDoor = 50,
    kDescDestroyable = 54,
    kDescWeapon = 56,
    kDescImpact = 64,
};

// The file of a description name: the name in upper case with the extension "ROF".
std::string DescriptionFileName(const std::string& name);
// A real number of a file as a whole int32: truncated towards zero, clamped to the range, NaN
// as 0.
int32_t TruncToInt32(double value);

class ObjDesc {
public:
    // Reads [Sounds] Arrive (loaded only when the Game has a sound manager).
    ObjDesc(const fwini& ini, ActorContext& game);
    virtual ~ObjDesc();
    ObjDesc(const ObjDesc&) = delete;
    ObjDesc& operator=(const ObjDesc&) = delete;

    // Draws the description placed by `placement` (own coordinates to world); nothing here.
    virtual void Draw(Renderer& renderer, const Matrix& placement, int flags);
    virtual float GetHeight() const { return 0.0f; }
    virtual float GetWidth() const { return 0.0f; }
    virtual Vertex3 GetEyeOffset() const { return eyeOffset_; }
    virtual int GetType() const { return kDescObject; }
    // The placement of an object put at the anchor: the anchor's matrix here.
    virtual Matrix GetPlacement(const ZelAnchor& anchor) const;

    // Played when a character arrives; null without a sound manager or an Arrive name.
    Sound* GetArriveSound() const { return sounds_[0]; }

protected:
    // Most entries a description's count may ask for.
    static constexpr int kMaxCount = 4096;
    // A count of the file: negative reads as 0; above kMaxCount throws ZelError "Bad
    // description (...)".
    static int ReadCount(const fwini& ini, const std::string& section, const std::string& key,
                         int def);
    // The shared sound of that file from the game's sound manager, counted once more; null
    // without a manager, for an empty name or for a file that cannot be played.
    static Sound* TakeSound(ActorContext& game, const std::string& name, int instances);

    static constexpr int kSoundSlots = 1;
    std::array<Sound*, kSoundSlots> sounds_{};  // shared sounds of the sound manager
    Vertex3 eyeOffset_{0.0f, 0.0f, 5.2f};
};
