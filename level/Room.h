#pragma once
// One room of a level: an instance of a room file with its own world objects, its links
// through its portals, its ambient sound and its display markers.
//
// The object list is changed on the game thread; other threads walk it under the Game lock.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex3.h"
#include "nav/NavRoom.h"
#include "world/MarkerSlot.h"

class BBox;
class BBox2;
class DoorMaker;
class EventContext;
class Level;
class Matrix;
class NavNet;
class PortalDoor;
class PortalLink;
class Renderer;
class RoomObject;
class Sound;
class ZelRoom;
class fwini;

// What a level file says of a room's ambient sound.
struct AmbientSoundSettings {
    std::string name;  // empty: none
    Vertex3 position;
    float range = 0.0f;
    Sound* sound = nullptr;  // the sound manager's, given when the level loads; null: silent
};

class Room : public NavRoom {
public:
    // A room of a level file: its links from section "Room<index>".
    // Doors come from the maker; without one the room has none.
    Room(const fwini& levelFile, int index, ZelRoom* geometry, DoorMaker* doors);
    // The room of a single-room level: no links, no ambient sound.
    Room(ZelRoom* geometry, int index);
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    ~Room() override;

    // The objects standing in the room, which it draws; every one is a world object
    // (actors/ObjectsIn gives them as such).
    int AddObject(RoomObject* object);
    void RemoveObject(RoomObject* object);
    bool ContainsObject(const RoomObject* object) const;
    const std::list<RoomObject*>& Objects() const { return objects_; }

    ZelRoom* GetZelRoom() const override { return geometry_; }
    int GetIndex() const override { return index_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const AmbientSoundSettings& GetAmbientSound() const { return ambient_; }
    // The sound is the sound manager's: the room never frees it.
    void SetAmbientSound(Sound* sound) { ambient_.sound = sound; }

    int GetLinkCount() const override { return static_cast<int>(links_.size()) - 1; }
    // The link of portal id k (1..link count), or null.
    PortalLink* GetLink(int k) const;
    NavPortal* GetNavPortal(int k) const override;
    PortalLink* FindPortalLink(int portalId) const;
    void LinkPortals(Level& level);
    // Opens or closes the door of every link for an opener at the position with the radius.
    void UpdateDoors(EventContext& context, const Vertex3& position, float radius, int32_t time);

    // The id of the first portal whose bounds overlap the box; 0 for none.
    int PortalTouchingBox(const BBox& box) const;
    // The id of the linked portal that the move from -> to passes outwards through, reaching
    // its plane within the move; 0 for none.
    int PortalCrossed(const Vertex3& from, const Vertex3& to, Vertex3* hitPoint) const;

    // Draws the room and, through its portals, the rooms behind them. `camera` places the
    // camera in this room; `clip` is the part of the viewport (-1..1) the room may cover.
    void Draw(Renderer& renderer, const Matrix& camera, const BBox2& clip, int depth);

    // The nav net's node and link markers (drawn with the ShowNodes preference).
    MarkerSlot& Markers() override { return markers_; }
    void ClearMarkers() override { markers_.Clear(); }

    // The room's nav net: empty until the level loader builds it.
    NavNet& GetNavNet() const override { return *navNet_; }

private:
    // Set by the level reader on every door it makes; not read by the game.
    static constexpr int kDoorReaderFlag = 2;

    PortalDoor* MakeDoor(const fwini& levelFile, const std::string& section, const std::string& key,
                         DoorMaker* doors);
    void DrawDoors(Renderer& renderer, const Matrix& camera);

    int index_;
    std::list<RoomObject*> objects_;
    ZelRoom* geometry_;
    std::vector<std::unique_ptr<PortalLink>> links_;  // entry 0 unused
    MarkerSlot markers_;
    // The doors the level file names for this room's portals; a link may share the far
    // room's door instead of its own.
    std::vector<std::unique_ptr<PortalDoor>> doors_;
    std::string name_;
    AmbientSoundSettings ambient_;
    // Last, so that its portal nodes go before the links they serve.
    std::unique_ptr<NavNet> navNet_;
};
