#pragma once
// What a room's nav net needs of its room: the geometry its nodes stand on, the portal links
// through which paths continue, the markers that show the net, and the net itself. The level's
// rooms implement it.
class MarkerSlot;
class NavNet;
class NavPortal;
class ZelRoom;

class NavRoom {
public:
    virtual ~NavRoom() = default;

    virtual ZelRoom* GetZelRoom() const = 0;
    virtual int GetIndex() const = 0;
    virtual int GetLinkCount() const = 0;
    // The portal link of portal id k (1..link count), or null.
    virtual NavPortal* GetNavPortal(int k) const = 0;
    virtual MarkerSlot& Markers() = 0;
    virtual void ClearMarkers() = 0;
    virtual NavNet& GetNavNet() const = 0;
};
