#pragma once
// Base of everything that lives in a level and moves, is hit or is shown to the AI library:
// characters, laser bolts and impact shards, destroyable objects.
//
// World objects come from WorldObjectPool: `new Character(...)` and `delete object` go through
// it. The registry of the game owns every registered object; whatever outlives an object keeps
// its id and looks it up there (ObjectRegistry::FindObject), never a pointer.
//
// Motion is event-driven: ObjectUpdateEvent runs the physics step (ApplyPhysics), which
// schedules the next one while the object moves; Update predicts portal crossings and contacts
// up to the next update and posts them as events (ObjectMotionEvents.h). All of it runs on the
// game thread.
//
// Other threads read what the AI library is shown of an object: its location and, for a
// character, its state (the sight tests and snapshots of the AI callbacks, under the Game lock
// that keeps the object alive). The game thread alone changes them, and takes the object's own
// lock (SharedLock) around each change; the readers take it around their reads. It is the
// innermost lock of the program: held only while those fields are read or written, never while
// another lock is taken, an event is posted or the AI library is called.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/Location4D.h"
#include "core/Vertex3.h"
#include "level/RoomObject.h"

class BBox;
class ActorContext;
class GameObjInfo;
class Matrix;
class ObjDesc;
class Renderer;
class Room;
class TriMesh;
struct CollisionHit;

class WorldObject : public RoomObject {
public:
    static constexpr int kType = 29;
    // Id of an object not registered yet.
    static constexpr int32_t kUnregisteredId = -1;

    // Copies the location; id -1; no floor contact (time 0, normal (0, 0, 1), no mesh,
    // triangle 0). The time is not used by the base.
    WorldObject(ObjDesc* desc, const Location4D& location, int32_t time, int32_t targetId);
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    ~WorldObject() override = default;

    // World objects are never printed or streamed.
    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kType; }

    // --- Virtual operations ------------------------------------------------------------------

    // Draws the description with the object's matrix at the renderer's frame time.
    void Draw(Renderer& renderer, int flags) override;
    // Collision prediction up to the next update: posts the portal crossing and the contact
    // along the way, then steers (SteerToGoal). Always true.
    virtual bool Update(ActorContext& game, int32_t now);
    // Contact with room geometry that was predicted and confirmed (ArrivalCheckEvent).
    virtual void OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit);
    // Contact with another world object.
    virtual void OnHitObject(ActorContext& game, WorldObject* other, int32_t time);
    // Damage from a hit; `self` is this object, `inflictorId` the shooter's id.
    virtual void TakeHit(ActorContext& game, int32_t damage, WorldObject* self, int32_t time,
                         int32_t inflictorId);
    // Called once when the add-object event has registered the object.
    virtual void OnAdd(ActorContext& game, int32_t time);
    // A second notification of the same form; nothing in every class.
    virtual void OnNotify(ActorContext& game, int32_t time);
    // Offset of the eye from the object's position: the description's.
    virtual Vertex3 GetEyeOffset() const;
    // Swept box against the object placed by the matrix (world into the object's frame).
    virtual bool SweptBoxHitTransformed(int32_t time, const BBox& box, const Vertex3& move,
                                        float floorCosine, CollisionHit& hit, const Matrix& m);
    // Segment against the object: carries the segment by the matrix into the object's frame,
    // tests it (HitSegment) and carries the point and the normal back.
    virtual bool HitSegmentTransformed(int32_t time, const Vertex3& from, const Vertex3& to,
                                       const Matrix& m, Vertex3* point, Vertex3* normal);
    // Swept box against the object; false in every class.
    virtual bool SweptBoxHit(int32_t time, const BBox& box, const Vertex3& move, float floorCosine,
                             CollisionHit& hit);
    // Segment against the bounding box: the crossing point and its face normal go to the
    // outputs (each when given).
    virtual bool HitSegment(int32_t time, const Vertex3& from, const Vertex3& to, Vertex3* point,
                            Vertex3* normal);
    // The upright box of the description's width and height standing at the position at the
    // time.
    virtual void GetBoundingBox(BBox& box, int32_t time);
    // A new snapshot for the AI library; the caller owns it.
    virtual GameObjInfo* MakeInfo(int32_t time);
    // Steering towards a goal with the predicted contact (or null); false: does not steer.
    virtual bool SteerToGoal(ActorContext& game, int32_t time, const CollisionHit* hit);

    // --- Motion ------------------------------------------------------------------------------

    // The physics step at time t (ObjectUpdateEvent): integrates velocity and acceleration,
    // keeps the floor contact, and schedules the next update while the object moves.
    void ApplyPhysics(ActorContext& game, int32_t t);
    // Records the last surface contact: time, normal, mesh and triangle.
    void SetMotionContext(int32_t time, const Vertex3& normal, const TriMesh* mesh,
                          int32_t triangle);
    // The box (x - w/2, y - w/2, z) to (x + w/2, y + w/2, z + h) at the point, with the
    // description's width and height.
    BBox BoxAt(const Vertex3& position) const;

    // --- Accessors ---------------------------------------------------------------------------

    ObjDesc* GetDescription() const { return description_; }
    Location4D& GetLocation() { return location_; }
    const Location4D& GetLocation() const { return location_; }
    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    int32_t GetTargetId() const { return targetId_; }
    void SetTargetId(int32_t targetId) { targetId_ = targetId; }
    // A target id makes the object known to the AI library.
    bool IsKnownToAI() const { return targetId_ != 0; }
    int32_t GetFloorContactTime() const { return floorContactTime_; }
    const Vertex3& GetFloorNormal() const { return floorNormal_; }
    const TriMesh* GetFloorMesh() const { return floorMesh_; }
    int32_t GetFloorTriangle() const { return floorTriangle_; }

    // Guards the location and a character's state between the game thread and their readers.
    std::mutex& SharedLock() const { return sharedLock_; }

    // Description width and height (0 without a description).
    float GetWidth() const;
    float GetHeight() const;

    // --- Pool allocation ---------------------------------------------------------------------

    static void* operator new(std::size_t size);
    // Gives the block back to the pool (the size is the dynamic type's, through the virtual
    // destructor).
    static void operator delete(void* block, std::size_t size);

protected:
    ObjDesc* description_;
    Location4D location_;
    int32_t id_ = kUnregisteredId;
    int32_t targetId_;
    int32_t floorContactTime_ = 0;
    Vertex3 floorNormal_{0.0f, 0.0f, 1.0f};
    const TriMesh* floorMesh_ = nullptr;
    int32_t floorTriangle_ = 0;
    mutable std::mutex sharedLock_;

private:
    // The collision prediction from now to the end time in the room; the contact to steer by
    // (one of the two records) or null.
    const CollisionHit* PredictContacts(ActorContext& game, Room& room, int32_t now, int32_t end,
                                        CollisionHit& moveHit, CollisionHit& endHit);
    // The door in a portal near the swept box, at its current pose; a nearer contact replaces
    // the record.
    void SweepDoor(const Room& room, int32_t now, const BBox& box, const Vertex3& move,
                   float floorCosine, CollisionHit& hit) const;
};

// The lock of the object that owns the location, for a change of it on the game thread; an empty
// lock for a location that no registered object owns (a free view, an object not added yet).
std::unique_lock<std::mutex> HoldLocation(const Location4D& location);
