#pragma once
// An animated description: one or more model rooms (room files used as models) and a table of
// named animations over the frames of each model's animated mesh. It answers draw and hit-test
// requests for an animation code at a time since the animation's origin.
//
// Subclasses read their own keys in their constructor and then call Load, so that
// AnimTypeFromName already dispatches to the subclass's naming rule.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "actors/ObjDesc.h"
#include "core/BBox.h"

class BoneAnim;
class ZelRoom;
struct CollisionHit;

// One model: the cached room of its file, lit once, and the animated mesh in its object list.
struct AnimRoom {
    ZelRoom* model = nullptr;  // shared through the game's room-file cache; null for "~"
    BoneAnim* mesh = nullptr;  // first animated mesh child of the object list; null for none
    int32_t attachCount = 0;   // read and kept
};

// One animation: a run of frames of one model's animated mesh.
struct AnimRecord {
    int32_t firstFrame = 0;
    int32_t frameCount = 0;  // LastFrame - FirstFrame + 1
    int32_t model = 0;       // 1-based model number; 0 or out of range: no model
    float length = 0.0f;     // ms, already multiplied by the time scale
    float timeScale = 1.0f;
    Sound* sound = nullptr;
    int32_t soundFlags = 0;  // 0x10 when the sound loops
    bool loop = false;
    BBox box;  // union of the model's children boxes over the animation's frames
};

class AnimObjDesc : public ObjDesc {
public:
    static constexpr int32_t kSoundLoopFlag = 0x10;

    // Reads [Bullets] 1, [Info] Width and Height. The models and animations come with Load.
    AnimObjDesc(const fwini& ini, ActorContext& game);
    ~AnimObjDesc() override;

    float GetHeight() const override { return height_; }
    float GetWidth() const override { return width_; }
    // The anchor's matrix times the rigid inverse of the first model's first anchor, when the
    // first model has an anchor; else the anchor's matrix.
    Matrix GetPlacement(const ZelAnchor& anchor) const override;

    // Draws the animation of `code` at the renderer's frame time less `origin`: nothing when
    // there is no such animation or it has no model. `placement` maps own coordinates to world.
    virtual void DrawAnim(Renderer& renderer, const Matrix& placement, int flags, int code,
                          int32_t origin);
    // The animation code of a Type name: the decimal number at its start here.
    virtual int AnimTypeFromName(const std::string& name) const;

    // Hit tests of the animation's model posed at `sinceOrigin` ms into the animation. The
    // matrix maps world coordinates into the model's own. The segment tests give the hit point
    // and the hit triangle's face normal (both carried back to world by the transformed test).
    virtual bool SweptBoxHitAnim(int32_t sinceOrigin, int code, const BBox& box,
                                 const Vertex3& move, float floorCosine, CollisionHit& hit,
                                 const Matrix& worldToModel) const;
    virtual bool SegmentHitAnim(int32_t sinceOrigin, int code, const Vertex3& from,
                                const Vertex3& to, const Matrix& worldToModel, Vertex3* point,
                                Vertex3* normal) const;
    // The same in the model's own coordinates, at the time passed straight through.
    virtual bool SweptBoxHit(int32_t time, int code, const BBox& box, const Vertex3& move,
                             float floorCosine, CollisionHit& hit) const;
    virtual bool SegmentHit(int32_t time, int code, const Vertex3& from, const Vertex3& to,
                            Vertex3* point, Vertex3* normal) const;

    // The animation's box; the bounds of model 1 when there are no animations or the code is
    // unknown. Throws ZelError "No Rooms in AnimObjDesc." without models.
    virtual BBox GetAnimBox(int code) const;
    // The bounds of model 1; throws ZelError "No Rooms in AnimObjDesc." without models.
    virtual BBox GetModelBounds() const;

    // The animation of a code, or null.
    const AnimRecord* FindAnim(int code) const;
    // Its length in whole ms; 0 when unknown.
    int32_t GetAnimLength(int code) const;

    // Frame time at which an animation is drawn, and at which it is hit-tested, `sinceOrigin`
    // ms after its origin (the time passed through when its model has no animated mesh).
    int32_t DrawFrameTime(const AnimRecord& anim, int32_t sinceOrigin) const;
    int32_t TestFrameTime(const AnimRecord& anim, int32_t sinceOrigin) const;

    // Name of the Laser description that commanded shots use.
    const std::string& GetBulletFile() const { return bulletFile_; }
    int GetRoomCount() const { return static_cast<int>(rooms_.size()); }
    int GetAnimCount() const { return static_cast<int>(anims_.size()); }
    // 1-based, as in the file.
    const AnimRoom& GetRoom(int n) const { return rooms_[static_cast<std::size_t>(n - 1)]; }
    const AnimRecord& GetAnim(int n) const { return anims_[static_cast<std::size_t>(n - 1)]; }

protected:
    // Reads [Stats] NumRooms and NumAnims, loads the models 1..NumRooms, then the animations
    // 1..NumAnims; each animation with a non-zero code enters the index (a later one replaces
    // an earlier one of the same code). A room file that cannot be read throws ZelError.
    void Load(const fwini& ini, ActorContext& game);

private:
    void LoadRoom(const fwini& ini, ActorContext& game, int n);
    void LoadAnim(const fwini& ini, ActorContext& game, int n);
    // The model of an animation with its mesh, or null when its model number is out of range.
    const AnimRoom* ModelOf(const AnimRecord& anim) const;
    void ComputeAnimBox(AnimRecord& anim) const;

    float width_ = 2.5f;
    float height_ = 6.5f;
    std::string bulletFile_;
    std::vector<AnimRoom> rooms_;
    std::vector<AnimRecord> anims_;
    std::map<int, std::size_t> index_;  // animation code -> index into anims_
};
