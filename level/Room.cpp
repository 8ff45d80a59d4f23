/*
 * Places one piece of shared geometry in a level, together with its own links, doors, objects and
 * ambient sound. The constructor reads the links from the level file, and LinkPortals joins them
 * once the other rooms exist. Links are kept by portal id with entry 0 empty, and entries may be
 * null, so loops start at 1 and test each one. Draw works from the far rooms inward to this room's
 * own contents.
 */
#include "level/Room.h"

#include <algorithm>

#include "core/BBox.h"
#include "core/BBox2.h"
#include "core/Matrix.h"
#include "core/fwini.h"
#include "level/DoorMaker.h"
#include "level/Level.h"
#include "level/PortalDoor.h"
#include "level/PortalLink.h"
#include "level/RoomObject.h"
#include "nav/NavNet.h"
#include "render/Renderer.h"
#include "render/WorldPrefs.h"
#include "world/DrawableList.h"
#include "world/Portal.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

// NavNet receives the room before any link has been made, so its constructor cannot rely on them.
// The geometry is set by the time links are built, which PortalLink needs to look up its portal.
Room::Room(const fwini& levelFile, int index, ZelRoom* geometry, DoorMaker* doors)
    : index_(index), geometry_(geometry), navNet_(std::make_unique<NavNet>(this, geometry)) {
    const int linkCount = geometry->GetPortalCount();
    links_.resize(static_cast<std::size_t>(linkCount) + 1);
    const std::string section = "Room" + std::to_string(index);

    levelFile.GetString(section, "AmbientSound", ambient_.name, "");
    // Position and range are read only when a sound is named. They default to the centre of the
    // bounds and half their width in x: for x from -4 to 8 that is 2 and a range of 6.
    if (!ambient_.name.empty()) {
        const BBox& box = *geometry->GetBounds();
        ambient_.position.x =
            levelFile.GetFloat(section, "AmbientX", (box.min.x + box.max.x) / 2.0f);
        ambient_.position.y =
            levelFile.GetFloat(section, "AmbientY", (box.min.y + box.max.y) / 2.0f);
        ambient_.position.z =
            levelFile.GetFloat(section, "AmbientZ", (box.min.z + box.max.z) / 2.0f);
        ambient_.range =
            levelFile.GetFloat(section, "AmbientRange", (box.max.x - box.min.x) / 2.0f);
    }

    int visited = 0;
    for (Drawable* child : geometry->GetPortalList()->Children()) {
        if (visited++ >= linkCount) {
            break;
        }
        if (child->GetType() != kBlockPortal) {
            continue;
        }
        const int k = static_cast<const Portal*>(child)->GetId();
        // The id becomes an index into links_, so ids outside 1..linkCount are skipped, as is a
        // portal whose id already has a link.
        if (k < 1 || k > linkCount || links_[static_cast<std::size_t>(k)]) {
            continue;
        }
        const std::string key = std::to_string(k);
        const int targetRoom = levelFile.GetInt(section, "Room" + key, 0);
        const int targetPortal = levelFile.GetInt(section, "Portal" + key, 0);
        const float angle = levelFile.GetFloat(section, "Angle" + key, 0.0f);
        PortalDoor* door = MakeDoor(levelFile, section, "Door" + key, doors);
        // Target room 0, also the default for a missing key, means the portal leads nowhere; its
        // entry stays null.
        if (targetRoom == 0) {
            continue;
        }
        auto link = std::make_unique<PortalLink>(this, k, targetRoom, targetPortal, angle, door);
        link->SetDoorFlip(levelFile.GetBool(section, "DoorFlip" + key, false));
        links_[static_cast<std::size_t>(k)] = std::move(link);
    }
}

// The room keeps the door and returns a plain pointer for the link. After Resolve a link in
// another room may hold that pointer too, so a door must not be removed from doors_ while the
// level is in use. Adding more doors is harmless, since the vector moves only the owning pointers.
PortalDoor* Room::MakeDoor(const fwini& levelFile, const std::string& section,
                           const std::string& key, DoorMaker* doors) {
    std::string name;
    levelFile.GetString(section, key, name, "");
    if (name.empty() || doors == nullptr) {
        return nullptr;
    }
    std::unique_ptr<PortalDoor> door = doors->MakeDoor(name, kDoorReaderFlag);
    if (door == nullptr) {
        return nullptr;
    }
    doors_.push_back(std::move(door));
    return doors_.back().get();
}

Room::Room(ZelRoom* geometry, int index)
    : index_(index), geometry_(geometry), navNet_(std::make_unique<NavNet>(this, geometry)) {
    // Two null entries: the unused 0 and an empty slot for portal 1. No portal of this room leads
    // anywhere.
    links_.resize(2);
}

// Defined here, where NavNet, PortalLink and PortalDoor are complete types, as deleting them
// through unique_ptr requires.
Room::~Room() = default;

// Stores the bare pointer without taking ownership, so an object must be removed before it is
// freed. The result is the number of objects including this one; adding the same object twice
// counts twice.
int Room::AddObject(RoomObject* object) {
    objects_.push_back(object);
    return static_cast<int>(objects_.size());
}

void Room::RemoveObject(RoomObject* object) {
    // Takes out every entry equal to the pointer, and does nothing when there is none.
    objects_.remove(object);
}

bool Room::ContainsObject(const RoomObject* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

PortalLink* Room::GetLink(int k) const {
    if (k < 1 || k >= static_cast<int>(links_.size())) {
        return nullptr;
    }
    return links_[static_cast<std::size_t>(k)].get();
}

NavPortal* Room::GetNavPortal(int k) const {
    return GetLink(k);
}

// Compares the ids of the portals themselves and skips links whose portal was not found in the
// geometry.
PortalLink* Room::FindPortalLink(int portalId) const {
    for (std::size_t k = 1; k < links_.size(); ++k) {
        const PortalLink* link = links_[k].get();
        if (link != nullptr && link->GetPortal() != nullptr &&
            link->GetPortal()->GetId() == portalId) {
            return links_[k].get();
        }
    }
    return nullptr;
}

void Room::LinkPortals(Level& level) {
    for (std::size_t k = 1; k < links_.size(); ++k) {
        if (links_[k]) {
            links_[k]->Resolve(level);
        }
    }
}

void Room::UpdateDoors(EventContext& context, const Vertex3& position, float radius, int32_t time) {
    for (std::size_t k = 1; k < links_.size(); ++k) {
        if (links_[k]) {
            links_[k]->UpdateDoor(context, position, radius, time);
        }
    }
}

// Returns the first match in list order, or 0. It compares bounding boxes, so a box can touch
// without reaching the opening itself, and a portal without a link counts as well.
int Room::PortalTouchingBox(const BBox& box) const {
    for (const Drawable* child : geometry_->GetPortalList()->Children()) {
        if (child->GetType() == kBlockPortal && child->GetBounds()->Overlaps(box)) {
            return static_cast<const Portal*>(child)->GetId();
        }
    }
    return 0;
}

// Returns the id of the first portal in list order that the move enters from its front, or 0.
// hitPoint is written only on success. Portals that lead to no room are passed over, so they never
// count as crossed.
int Room::PortalCrossed(const Vertex3& from, const Vertex3& to, Vertex3* hitPoint) const {
    const Vertex3 d = to - from;
    const float moveSquared = d.LengthSquared();
    for (const Drawable* child : geometry_->GetPortalList()->Children()) {
        if (child->GetType() != kBlockPortal) {
            continue;
        }
        const auto* portal = static_cast<const Portal*>(child);
        Vertex3 point;
        if (!portal->NearestSegmentHit(0, from, to, &point, nullptr, nullptr)) {
            continue;
        }
        // The hit test follows the line past `to`; the move must reach the portal's plane.
        if ((point - from).LengthSquared() > moveSquared) {
            continue;
        }
        const PortalLink* link = FindPortalLink(portal->GetId());
        if (link == nullptr || link->GetTargetRoom() == nullptr) {
            continue;
        }
        // Only a move against the portal's z axis goes in. With the axis (0, 0, 1), a move of (0,
        // 0, -2) gives -2 and counts; the way back gives 2 and does not.
        if (d.Dot(portal->GetMatrix().GetZAxis()) < 0.0f) {
            if (hitPoint != nullptr) {
                *hitPoint = point;
            }
            return portal->GetId();
        }
    }
    return 0;
}

// Far rooms come first because DrawThrough may clear the depth buffer, which would wipe out the
// depths of anything this room had already drawn.
void Room::Draw(Renderer& renderer, const Matrix& camera, const BBox2& clip, int depth) {
    const Preferences& prefs = PrefsOf(renderer);
    // Ends the recursion, which could otherwise go on without end between two rooms that see each
    // other. A limit of 3 draws depths 0, 1 and 2.
    if (depth >= prefs.Int(kPrefRoomDepth)) {
        return;
    }
    for (std::size_t k = 1; k < links_.size(); ++k) {
        if (links_[k]) {
            links_[k]->DrawThrough(renderer, camera, clip, depth + 1);
        }
    }
    if (prefs.Flag(kPrefZBuffer)) {
        // A loop of its own, after all far rooms: inside the first loop, the next link's depth
        // clear would erase the openings already written. Their depth keeps this room's geometry
        // behind a portal from covering the far view.
        for (std::size_t k = 1; k < links_.size(); ++k) {
            if (links_[k]) {
                links_[k]->DrawOpening(renderer, camera);
            }
        }
    }
    for (RoomObject* object : objects_) {
        object->Draw(renderer, 0);
    }
    geometry_->Draw(renderer);
    if (prefs.Flag(kPrefShowNodes)) {
        markers_.Draw(renderer);
    }
    if (prefs.Flag(kPrefLightmaps)) {
        geometry_->DrawLightmapPass(renderer);
    }
    // Doors come last, on top of a room that is already lit, and are drawn in whatever state they
    // are.
    DrawDoors(renderer, camera);
}

// Each side of a door of type 2 or 3 draws it only from one of its links.
void Room::DrawDoors(Renderer& renderer, const Matrix& camera) {
    for (std::size_t k = 1; k < links_.size(); ++k) {
        const PortalLink* link = links_[k].get();
        if (link == nullptr || link->GetDoor() == nullptr || link->GetPortal() == nullptr) {
            continue;
        }
        PortalDoor& door = *link->GetDoor();
        const bool flip = link->GetDoorFlip();
        bool drawn = false;
        // These cases mirror the switch in PortalLink::DrawThrough: the side on which the door is
        // drawn is the side on which a closed door hides the far room. For type 2 that is the link
        // without flip, for type 3 the one with it. Change both switches together.
        switch (door.GetDoorType()) {
            case 1:
                drawn = true;
                break;
            case 2:
                drawn = !flip;
                break;
            case 3:
                drawn = flip;
                break;
            default:
                break;
        }
        if (drawn) {
            door.Draw(renderer, camera, geometry_->GetLightList(), *link->GetPortal(), flip);
        }
    }
}
