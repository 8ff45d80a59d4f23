#pragma once
// The door in a portal as the level sees it: shared by the two links of the portal, opened and
// closed as openers come and go, drawn in the portal and tested by moving boxes and segments.
// The actors' door implements it; a room makes its doors through its DoorMaker.
//
// All door calls run on the game thread.
#include <cstdint>

#include "core/Matrix.h"

class BBox;
class EventContext;
class LightList;
class Portal;
class PortalLink;
class Renderer;
class Vertex3;
struct CollisionHit;

class PortalDoor {
public:
    enum State : int32_t { kOpen = 1, kClosed = 2, kOpening = 3, kClosing = 4 };

    virtual ~PortalDoor() = default;

    virtual int32_t GetState() const = 0;
    // Enters state s.
    virtual void SetState(EventContext& context, int s) = 0;
    // Someone is near at game time t: a closed door starts opening (true).
    virtual bool Open(EventContext& context, int32_t t) = 0;
    // Nobody is near: an open door unused long enough starts closing (true).
    virtual bool Close(EventContext& context, int32_t t) = 0;

    // 1 hides the far room while closed; 2 and 3 show it from one side only.
    virtual int GetDoorType() const = 0;
    // How far from the portal's centre an opener opens the door.
    virtual float GetRange() const = 0;
    virtual int32_t GetFlag() const = 0;

    // Enters the link in the first free side slot; a third side is ignored.
    virtual void AddSide(PortalLink* link) = 0;
    virtual PortalLink* GetSide(int n) const = 0;
    // The serial of the level whose rooms hold the door.
    virtual void SetLevelSerial(uint64_t serial) = 0;

    // Maps the coordinates of the room that holds `portal` into the door model's coordinates;
    // `flip` turns the door half about the portal's x axis.
    virtual Matrix GetPose(const Portal& portal, bool flip) const = 0;
    virtual void Draw(Renderer& renderer, const Matrix& camera, LightList* lights,
                      const Portal& portal, bool flip) = 0;
    // The door's swept-box and segment tests at game time t; `pose` comes from GetPose.
    virtual bool SweptBoxHit(int32_t t, const BBox& box, const Vertex3& move, float floorCosine,
                             CollisionHit* hit, const Matrix& pose) const = 0;
    virtual bool SegmentHit(int32_t t, const Vertex3& from, const Vertex3& to, const Matrix& pose,
                            Vertex3* point, Vertex3* normal) const = 0;
};
