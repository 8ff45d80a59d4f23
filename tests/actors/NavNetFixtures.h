#pragma once
// Rooms for the nav net tests: a room file made of floor and wall meshes built in code, with its
// floor polygons, held by a one-room Room whose net the tests fill by hand.
#include <memory>
#include <utility>
#include <vector>

#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/RoomFixtures.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace navfix {

// A vertical wall across x = at from y0 to y1, 0..height, facing -x.
inline std::unique_ptr<TriMesh> WallAtX(float at, float y0, float y1, float height) {
    return roomfix::Quad({at, y0, 0}, {0, y1 - y0, 0}, {0, 0, height}, -1, {1, 1, 1});
}

struct FixtureRoom {
    std::unique_ptr<ZelRoom> geometry;
    std::unique_ptr<Room> room;

    // meshes: floors and walls; portals: quads that become portals 1, 2, ...
    explicit FixtureRoom(std::vector<std::unique_ptr<TriMesh>> meshes,
                         std::vector<std::unique_ptr<TriMesh>> portals = {}) {
        auto objects = std::make_unique<DrawableList>();
        for (auto& mesh : meshes)
            objects->Append(std::move(mesh));
        auto portalList = std::make_unique<DrawableList>();
        int id = 1;
        for (auto& quad : portals)
            portalList->Append(std::make_unique<Portal>(std::move(quad), id++));
        geometry = std::make_unique<ZelRoom>(
            std::move(objects), std::make_unique<LightList>(),
            std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
            std::make_unique<TextureList>(std::vector<std::string>{}), std::move(portalList),
            std::make_unique<LightmapList>(), nullptr);
        geometry->BuildFloorPolygons(NavParameters{}.floorCos);
        room = std::make_unique<Room>(geometry.get(), 1);
        net().SetSpacing(10.0f);
    }

    NavNet& net() { return room->GetNavNet(); }
};

// A flat floor from (x0, y0) to (x1, y1) at height 0.
inline FixtureRoom FlatRoom(float x0, float y0, float x1, float y1) {
    std::vector<std::unique_ptr<TriMesh>> meshes;
    meshes.push_back(fixtures::MakeFloor(x0, y0, x1, y1, 0));
    return FixtureRoom(std::move(meshes));
}

// Number of links between the two nodes (either direction).
inline int LinksBetween(const NavNode* a, const NavNode* b) {
    int count = 0;
    for (const NavLink* link = a->GetFirstLink(); link; link = link->NextAt(a))
        count += link->OtherEnd(a) == b ? 1 : 0;
    return count;
}

}  // namespace navfix
