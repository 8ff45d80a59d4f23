#pragma once
// The link of a room through one of its portals to a portal of another room: the transform
// that carries coordinates across, the drawing of the far room through the opening, and the
// door in the portal.
#include <cstdint>

#include "core/Matrix.h"
#include "nav/NavPortal.h"

class BBox2;
class EventContext;
class PortalDoor;
class Level;
class Portal;
class Renderer;
class Room;

class PortalLink : public NavPortal {
public:
    // `targetRoom` is the far room's index (never 0), `targetPortal` its portal's id; `angle`
    // (degrees) turns about the portal's z axis when passing through.
    PortalLink(Room* room, int portalId, int targetRoom, int targetPortal, float angle,
               PortalDoor* door);
    PortalLink(const PortalLink&) = delete;
    PortalLink& operator=(const PortalLink&) = delete;

    // Finds the link of the far room that points back, and shares the portal's door with it:
    // a door stays only when both sides name one.
    void Resolve(Level& level);

    // The far link's room; null while unresolved or when the link leads nowhere.
    Room* GetTargetRoom() const;
    // Carries coordinates of this room into the far room; identity while unresolved.
    Matrix GetTransform() const override;

    // Opens the door for an opener whose position lies within the door's Range plus its radius
    // of the portal's centre, else lets it close; false without a door.
    bool UpdateDoor(EventContext& context, const Vertex3& position, float radius, int32_t time);

    // Draws the far room seen through this portal; `depth` is the far room's depth.
    void DrawThrough(Renderer& renderer, const Matrix& camera, const BBox2& clip, int depth);
    // The opening into the depth buffer only.
    void DrawOpening(Renderer& renderer, const Matrix& camera);

    int GetPortalId() const { return portalId_; }
    int GetTargetPortalId() const { return targetPortalId_; }
    int GetTargetRoomIndex() const override { return targetRoomIndex_; }
    Portal* GetPortal() const override { return portal_; }
    Room* GetRoom() const { return room_; }
    NavRoom* GetNavRoom() const override;
    PortalLink* GetFarLink() const override { return farLink_; }
    float GetAngle() const { return angle_; }
    PortalDoor* GetDoor() const { return door_; }
    bool GetDoorFlip() const { return doorFlip_; }
    void SetDoorFlip(bool flip) { doorFlip_ = flip; }

private:
    int portalId_;
    int targetPortalId_;
    int targetRoomIndex_;
    Portal* portal_;
    Room* room_;
    PortalLink* farLink_ = nullptr;
    float angle_;
    PortalDoor* door_;
    bool doorFlip_ = false;
};
