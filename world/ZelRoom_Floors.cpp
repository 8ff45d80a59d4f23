// The floor services of a room file: building its floor polygons, showing their outlines,
// and the floor-height and walk queries of the nav net and the AI library.
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

void ZelRoom::BuildFloorPolygons(float floorCosine) {
    if (GetObjectList() != nullptr) {
        floors_.Build(*GetObjectList(), floorCosine);
    }
}

void ZelRoom::AdoptFloorPolygons(std::vector<std::unique_ptr<FloorPolygon>> polygons) {
    floors_.Adopt(std::move(polygons));
}

void ZelRoom::ShowFloors() {
    floors_.ForEachEdgeMarker(
        [this](const Vertex3& from, const Vertex3& to, const Vertex3& colour) {
            AddLinkMarker(from, to, colour, 0.5f, nullptr);
        });
}

void ZelRoom::GetFloorHeights(const Vertex3& point, float* heights) const {
    floors_.GetFloorHeights(point, heights);
}

bool ZelRoom::FloorPathClear(const Vertex3& from, const Vertex3& to, float climbLimit,
                             float gapLimit) const {
    return floors_.FloorPathClear(from, to, climbLimit, gapLimit);
}
