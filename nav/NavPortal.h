#pragma once
// What the nav net needs of a portal link: the opening, the room it belongs to, the link of
// the same opening in the far room and the transform into it. The nav net's portal node of the
// link is kept here. The level's portal links implement it.
#include "core/Matrix.h"

class NavRoom;
class Portal;
class PortalNavNode;

class NavPortal {
public:
    virtual ~NavPortal() = default;

    virtual Portal* GetPortal() const = 0;
    // The room the link belongs to; null for none.
    virtual NavRoom* GetNavRoom() const = 0;
    // The far room's link of the same opening; null while unresolved.
    virtual NavPortal* GetFarLink() const = 0;
    // Carries coordinates of this room into the far room; identity while unresolved.
    virtual Matrix GetTransform() const = 0;
    virtual int GetTargetRoomIndex() const = 0;

    // The nav net's portal node of this link; set by that node.
    PortalNavNode* GetPortalNode() const { return portalNode_; }
    void SetPortalNode(PortalNavNode* node) { portalNode_ = node; }

private:
    PortalNavNode* portalNode_ = nullptr;
};
