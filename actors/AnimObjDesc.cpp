/*
 * Turns a description file into models and animation records, then uses them to draw, bound and
 * hit-test an animation code at a moment in time. Load must run before any lookup and reads the
 * models first, because an animation's frames are checked against its model's mesh. Later requests
 * take one path: FindAnim gives the record, ModelOf its model, and DrawFrameTime or TestFrameTime
 * turns the time since the origin into a frame time of the mesh. SweptBoxHit and SegmentHit leave
 * out that last step.
 */
#include "actors/AnimObjDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "actors/ActorContext.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "render/Renderer.h"
#include "world/AnimationCode.h"
#include "world/BoneAnim.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelRoom.h"

namespace {

// Puts the renderer's frame time back when the drawing is done, also after an exception.
class FrameTimeScope {
public:
    // The old time is saved in the initialiser list, before the body overwrites it.
    FrameTimeScope(Renderer& renderer, int32_t time)
        : renderer_(renderer), saved_(renderer.GetFrameTime()) {
        renderer_.SetFrameTime(time);
    }
    ~FrameTimeScope() { renderer_.SetFrameTime(saved_); }
    FrameTimeScope(const FrameTimeScope&) = delete;
    FrameTimeScope& operator=(const FrameTimeScope&) = delete;

private:
    Renderer& renderer_;
    int32_t saved_;
};

// The face normal of the triangle a segment test hit; zero when the hit is not a mesh.
Vertex3 FaceNormal(const Drawable* hit, int triangle) {
    const auto* mesh = dynamic_cast<const TriMesh*>(hit);
    if (mesh == nullptr || triangle < 0 || triangle >= mesh->GetTriangleCount())
        return Vertex3();
    return mesh->Triangles()[static_cast<std::size_t>(triangle)].normal;
}

// The first animated mesh among the children of a model's object list.
BoneAnim* FindAnimatedMesh(Drawable* objects) {
    // Objects that are a single drawable instead of a list give null, and the model then counts as
    // having no animated mesh.
    auto* list = dynamic_cast<DrawableList*>(objects);
    if (list == nullptr)
        return nullptr;
    for (Drawable* child : list->Children()) {
        if (child->GetType() == kBlockBoneAnim)
            return static_cast<BoneAnim*>(child);
    }
    return nullptr;
}

// Grows the box by one child of a model posed for the hit tests of a frame time. The shared
// mesh is left as it is: the pose is applied to a copy of its vertices.
void GrowByPosedChild(BBox& box, const Drawable& child, int32_t frameTime) {
    if (child.GetType() != kBlockBoneAnim) {
        box |= *child.GetBounds();
        return;
    }
    const auto& mesh = static_cast<const BoneAnim&>(child);
    std::vector<Vertex3> posed = mesh.Vertices();
    // A mesh without frames skips the pose and adds its vertices as they are stored.
    if (mesh.FrameCount() > 0)
        mesh.Bones().ApplyFrame(posed.data(), mesh.TestFrameAt(frameTime));
    for (const Vertex3& v : posed)
        box += v;
}

}  // namespace

AnimObjDesc::AnimObjDesc(const fwini& ini, ActorContext& game) : ObjDesc(ini, game) {
    ini.GetString("Bullets", "1", bulletFile_, "laser.rof");
    width_ = ini.GetFloat("Info", "Width", 2.5f);
    height_ = ini.GetFloat("Info", "Height", 6.5f);
}

// The model rooms belong to the game's room-file cache.
AnimObjDesc::~AnimObjDesc() = default;

int AnimObjDesc::AnimTypeFromName(const std::string& name) const {
    return NumericAnimCode(name);
}

// --- Loading ---------------------------------------------------------------------------------

void AnimObjDesc::Load(const fwini& ini, ActorContext& game) {
    const int roomCount = ReadCount(ini, "Stats", "NumRooms", 0);
    const int animCount = ReadCount(ini, "Stats", "NumAnims", 0);
    rooms_.reserve(static_cast<std::size_t>(roomCount));
    // The order matters: LoadAnim looks its model up in rooms_, so every model has to be there
    // first.
    for (int n = 1; n <= roomCount; ++n)
        LoadRoom(ini, game, n);
    anims_.reserve(static_cast<std::size_t>(animCount));
    for (int n = 1; n <= animCount; ++n)
        LoadAnim(ini, game, n);
}

void AnimObjDesc::LoadRoom(const fwini& ini, ActorContext& game, int n) {
    const std::string section = "Room" + std::to_string(n);
    std::string fileName;
    ini.GetString(section, "Room", fileName, "~");
    AnimRoom room;
    room.attachCount = ini.GetInt(section, "NumAttach", 0);
    if (fileName != "~") {
        room.model = game.Assets().LoadRoomFile(fileName);
        if (room.model == nullptr)
            throw ZelError("Bad description (model " + fileName + " holds no room)");
        // Without a renderer the model is kept unlit by this step and loading goes on.
        if (Renderer* renderer = game.GetRenderer())
            room.model->ComputeLighting(*renderer);
        room.mesh = FindAnimatedMesh(room.model->GetObjectList());
    }
    // A "~" entry is stored too, with null pointers, so that model number n stays at index n - 1.
    rooms_.push_back(room);
}

void AnimObjDesc::LoadAnim(const fwini& ini, ActorContext& game, int n) {
    // Animation sections are bare numbers, "3", where model sections are "Room3".
    const std::string section = std::to_string(n);
    AnimRecord anim;
    anim.model = ini.GetInt(section, "Room", 0);
    // 64 bits keep last - first + 1 from overflowing for any pair of 32-bit values: -1 and
    // 2147483647 give 2147483649.
    const int64_t first = ini.GetInt(section, "FirstFrame", 0);
    const int64_t last = ini.GetInt(section, "LastFrame", 0);
    anim.timeScale = ini.GetFloat(section, "TimeScale", 1.0f);
    anim.firstFrame = static_cast<int32_t>(first);

    const AnimRoom* room = ModelOf(anim);
    if (room != nullptr && room->mesh != nullptr) {
        const std::vector<int32_t>& times = room->mesh->Times();
        const auto frames = static_cast<int64_t>(times.size());
        // ComputeAnimBox, DrawFrameTime and TestFrameTime index the mesh's times with firstFrame
        // and make no check of their own; this one is what keeps them in range.
        if (first < 0 || last < first || last >= frames) {
            throw ZelError("Bad description (animation " + section + ": frames " +
                           std::to_string(first) + ".." + std::to_string(last) +
                           " outside the model's " + std::to_string(frames) + ")");
        }
        anim.frameCount = static_cast<int32_t>(last - first + 1);
        // The length runs from the first key frame to the last, so it covers one gap fewer than
        // there are frames. With times 0, 100, 200, 300, frames 1..3 and a time scale of 2,
        // frameCount is 3, the span is 200 and the length 400 ms. A single frame has length 0.
        const double span = static_cast<double>(times[static_cast<std::size_t>(last)]) -
                            static_cast<double>(times[static_cast<std::size_t>(first)]);
        anim.length = static_cast<float>(span * anim.timeScale);
    } else {
        // No key frames to index: the count is kept as the file gives it.
        anim.frameCount =
            static_cast<int32_t>(std::clamp<int64_t>(last - first + 1, INT32_MIN, INT32_MAX));
    }

    std::string soundName;
    ini.GetString(section, "Sound", soundName, "");
    if (!soundName.empty()) {
        anim.sound = TakeSound(game, soundName, 1);
        anim.loop = ini.GetBool(section, "SoundLoop", false);
        if (anim.loop)
            anim.soundFlags |= kSoundLoopFlag;
    }

    // Needs the frames and length set above, and must come before push_back copies the record.
    ComputeAnimBox(anim);

    std::string typeName;
    ini.GetString(section, "Type", typeName, "");
    // An animation without a Type, or with one that maps to 0, can be reached by its number
    // through GetAnim but not by code.
    const int code = typeName.empty() ? 0 : AnimTypeFromName(typeName);
    anims_.push_back(anim);
    // A position is kept instead of a pointer, so the entry stays right if the vector moves its
    // records.
    if (code != 0)
        index_[code] = anims_.size() - 1;
}

void AnimObjDesc::ComputeAnimBox(AnimRecord& anim) const {
    const AnimRoom* room = ModelOf(anim);
    if (room == nullptr || room->model == nullptr)
        return;  // no model: GetAnimBox answers with the bounds of model 1
    Drawable* objects = room->model->GetObjectList();
    auto* list = dynamic_cast<DrawableList*>(objects);
    // Without an animated mesh a single pass is made, at frame time 0.
    const int passes = room->mesh != nullptr ? anim.frameCount : 1;
    const int32_t base =
        room->mesh != nullptr ? room->mesh->Times()[static_cast<std::size_t>(anim.firstFrame)] : 0;
    for (int i = 0; i < passes; ++i) {
        // The samples are evenly spaced and stop one step short of the end: 4 frames, a length of
        // 400 and a base of 1000 give 1000, 1100, 1200 and 1300.
        const int32_t frameTime =
            TruncToInt32(base + std::trunc(static_cast<double>(i) * anim.length / passes));
        if (list != nullptr) {
            for (const Drawable* child : list->Children())
                GrowByPosedChild(anim.box, *child, frameTime);
        } else if (objects != nullptr) {
            GrowByPosedChild(anim.box, *objects, frameTime);
        }
    }
}

// --- Lookups ---------------------------------------------------------------------------------

const AnimRoom* AnimObjDesc::ModelOf(const AnimRecord& anim) const {
    // LoadAnim stores whatever model number the file gives, so the range is checked at each
    // lookup.
    if (anim.model < 1 || anim.model > GetRoomCount())
        return nullptr;
    return &rooms_[static_cast<std::size_t>(anim.model - 1)];
}

const AnimRecord* AnimObjDesc::FindAnim(int code) const {
    auto found = index_.find(code);
    // The pointer goes into anims_ and holds only while no further animation is added.
    return found != index_.end() ? &anims_[found->second] : nullptr;
}

int32_t AnimObjDesc::GetAnimLength(int code) const {
    const AnimRecord* anim = FindAnim(code);
    return anim != nullptr ? TruncToInt32(anim->length) : 0;
}

Matrix AnimObjDesc::GetPlacement(const ZelAnchor& anchor) const {
    if (rooms_.empty() || rooms_[0].model == nullptr)
        return anchor.GetMatrix();
    const DrawableList* anchors = rooms_[0].model->GetAnchorList();
    if (anchors == nullptr || anchors->Size() == 0)
        return anchor.GetMatrix();
    const auto* own = dynamic_cast<const ZelAnchor*>(anchors->Child(0));
    if (own == nullptr)
        return anchor.GetMatrix();
    // With A the given anchor and O the model's own, (A * inverse(O)) * O is A: the model is
    // placed so that its anchor lands on the given one.
    return anchor.GetMatrix() * own->GetMatrix().RigidInverse();
}

BBox AnimObjDesc::GetModelBounds() const {
    if (rooms_.empty())
        throw ZelError("No Rooms in AnimObjDesc.");
    const ZelRoom* model = rooms_[0].model;
    // A first model of "~" yields a default box; only an empty model table throws.
    return model != nullptr ? *model->GetBounds() : BBox();
}

BBox AnimObjDesc::GetAnimBox(int code) const {
    if (rooms_.empty())
        throw ZelError("No Rooms in AnimObjDesc.");
    const AnimRecord* anim = FindAnim(code);
    // A known animation whose box stayed empty, such as one without a model, also falls back to
    // model 1.
    if (anim == nullptr || anim->box.IsEmpty())
        return GetModelBounds();
    return anim->box;
}

// --- Frame times -----------------------------------------------------------------------------

int32_t AnimObjDesc::DrawFrameTime(const AnimRecord& anim, int32_t sinceOrigin) const {
    const AnimRoom* room = ModelOf(anim);
    if (room == nullptr || room->mesh == nullptr)
        return sinceOrigin;
    // Times() holds mesh time, while sinceOrigin and the length are in scaled time; dividing by
    // the time scale leads from one to the other. With a first key frame at 100, start is 101. For
    // a length of 400, a time scale of 2 and sinceOrigin 450, m is 50 and the result 101 + 48 / 2
    // = 125.
    const double start = room->mesh->Times()[static_cast<std::size_t>(anim.firstFrame)] + 1.0;
    const int32_t length = TruncToInt32(anim.length);
    // Both tests are needed: a length under 1 ms can pass the first and still truncate to 0, and %
    // by 0 is undefined. A time scale of 0 makes the length 0, so it does not reach the division.
    if (anim.length > kGeomEps && length > 0) {
        const int32_t m = sinceOrigin % length;
        return TruncToInt32(std::round(start + (m - 2.0) / anim.timeScale));
    }
    // An animation with no length holds one pose, just after its first key frame.
    return TruncToInt32(std::round(start));
}

int32_t AnimObjDesc::TestFrameTime(const AnimRecord& anim, int32_t sinceOrigin) const {
    const AnimRoom* room = ModelOf(anim);
    if (room == nullptr || room->mesh == nullptr)
        return sinceOrigin;
    const double start = room->mesh->Times()[static_cast<std::size_t>(anim.firstFrame)] + 1.0;
    const int32_t length = TruncToInt32(anim.length);
    if (anim.length > kGeomEps && length > 0) {
        const int32_t m = sinceOrigin % length;
        // Unlike the draw time, the 2 is taken off after the division and the result is truncated,
        // not rounded. The numbers of the DrawFrameTime example give 101 + 25 - 2 = 124 here
        // against 125 there, so the two functions are not interchangeable.
        return TruncToInt32(start + m / static_cast<double>(anim.timeScale) - 2.0);
    }
    // The held pose is tested 1 before the first key frame: 99 for a key frame at 100.
    return TruncToInt32(start - 2.0);
}

// --- Drawing and hit tests -------------------------------------------------------------------

void AnimObjDesc::DrawAnim(Renderer& renderer, const Matrix& placement, int /*flags*/, int code,
                           int32_t origin) {
    const AnimRecord* anim = FindAnim(code);
    if (anim == nullptr || anim->model == 0)
        return;
    const AnimRoom* room = ModelOf(*anim);
    if (room == nullptr || room->model == nullptr)
        return;
    // Subtracting as doubles avoids 32-bit overflow when the frame time and the origin lie far
    // apart.
    const int32_t sinceOrigin =
        TruncToInt32(static_cast<double>(renderer.GetFrameTime()) - static_cast<double>(origin));
    // sinceOrigin has to be taken before this line, which replaces the renderer's clock with the
    // mesh's frame time until the function returns.
    FrameTimeScope scope(renderer, DrawFrameTime(*anim, sinceOrigin));
    room->model->DrawTransformed(renderer, placement);
}

bool AnimObjDesc::SweptBoxHitAnim(int32_t sinceOrigin, int code, const BBox& box,
                                  const Vertex3& move, float floorCosine, CollisionHit& hit,
                                  const Matrix& worldToModel) const {
    const AnimRecord* anim = FindAnim(code);
    const AnimRoom* room = anim != nullptr ? ModelOf(*anim) : nullptr;
    // A missing animation, model or object list counts as no hit and leaves the caller's hit
    // record untouched.
    if (room == nullptr || room->model == nullptr || room->model->GetObjectList() == nullptr)
        return false;
    return room->model->GetObjectList()->SweptBoxHitTransformed(
        TestFrameTime(*anim, sinceOrigin), box, move, floorCosine, hit, worldToModel);
}

bool AnimObjDesc::SegmentHitAnim(int32_t sinceOrigin, int code, const Vertex3& from,
                                 const Vertex3& to, const Matrix& worldToModel, Vertex3* point,
                                 Vertex3* normal) const {
    const AnimRecord* anim = FindAnim(code);
    const AnimRoom* room = anim != nullptr ? ModelOf(*anim) : nullptr;
    if (room == nullptr || room->model == nullptr || room->model->GetObjectList() == nullptr)
        return false;
    const Drawable* hitDrawable = nullptr;
    int triangle = -1;
    if (!room->model->GetObjectList()->SegmentHitTransformed(TestFrameTime(*anim, sinceOrigin),
                                                             from, to, worldToModel, point,
                                                             &hitDrawable, &triangle)) {
        return false;
    }
    // The face normal is in model coordinates, so the inverse matrix turns it back to world. It is
    // only rotated, since a direction has no position; a hit on something other than a mesh gives
    // a zero normal.
    if (normal != nullptr)
        *normal = worldToModel.RigidInverse().RotateVector(FaceNormal(hitDrawable, triangle));
    return true;
}

bool AnimObjDesc::SweptBoxHit(int32_t time, int code, const BBox& box, const Vertex3& move,
                              float floorCosine, CollisionHit& hit) const {
    // The code only selects the model here. The animation's first frame, length and time scale are
    // not applied, so the time must already be a frame time of the mesh.
    const AnimRecord* anim = FindAnim(code);
    const AnimRoom* room = anim != nullptr ? ModelOf(*anim) : nullptr;
    if (room == nullptr || room->model == nullptr || room->model->GetObjectList() == nullptr)
        return false;
    return room->model->GetObjectList()->SweptBoxHit(time, box, move, floorCosine, hit);
}

bool AnimObjDesc::SegmentHit(int32_t time, int code, const Vertex3& from, const Vertex3& to,
                             Vertex3* point, Vertex3* normal) const {
    const AnimRecord* anim = FindAnim(code);
    const AnimRoom* room = anim != nullptr ? ModelOf(*anim) : nullptr;
    if (room == nullptr || room->model == nullptr || room->model->GetObjectList() == nullptr)
        return false;
    Vertex3 localPoint;
    const Drawable* hitDrawable = nullptr;
    int triangle = -1;
    // The caller may pass a null point; the local one then receives the hit position.
    if (!room->model->GetObjectList()->NearestSegmentHit(
            time, from, to, point != nullptr ? point : &localPoint, &hitDrawable, &triangle)) {
        return false;
    }
    if (normal != nullptr)
        *normal = FaceNormal(hitDrawable, triangle);
    return true;
}
