// Building the nav net of one room the size of the run folder's largest (120 x 120 with
// pillars and two portals, node spacing 6): the portal nodes, then the grid or the edge builder.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "level/PortalLink.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/NavParameters.h"
#include "render/Preferences.h"
#include "tests/support/RoomFixtures.h"
#include "world/DrawableList.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

// Times net building on a fresh net per iteration over geometry made once. JungleRoom fills a box
// room with pillars from AddPillar before the loop starts; BuildNet then puts a Room and two
// portal links on that geometry, places the nodes of both portals and runs one of the two
// builders. The registered benchmarks differ only in the flag that picks the builder.
constexpr float kRoomSize = 120.0f;
constexpr float kRunFolderSpacing = 6.0f;

// Four upright quads and no top or bottom. Each starts at a corner and runs along the side so that
// edge cross up points out of the pillar: the first goes from (x1, y0) along +y, and (0, size, 0)
// x (0, 0, height) gives +x.
void AddPillar(DrawableList& objects, float x0, float y0, float size, float height) {
    const float x1 = x0 + size, y1 = y0 + size;
    const Vertex3 up(0, 0, height), grey(0.5f, 0.5f, 0.5f);
    objects.Append(roomfix::Quad({x1, y0, 0}, {0, size, 0}, up, -1, grey));
    objects.Append(roomfix::Quad({x0, y1, 0}, {0, -size, 0}, up, -1, grey));
    objects.Append(roomfix::Quad({x1, y1, 0}, {-size, 0, 0}, up, -1, grey));
    objects.Append(roomfix::Quad({x0, y0, 0}, {size, 0, 0}, up, -1, grey));
}

std::unique_ptr<ZelRoom> JungleRoom() {
    roomfix::BoxRoomPlan shape;
    shape.sizeX = shape.sizeY = kRoomSize;
    shape.sizeZ = 40.0f;
    shape.portalWidth = 10.0f;
    shape.portalHeight = 8.0f;
    shape.portals = {{1, roomfix::Wall::kPlusX}, {2, roomfix::Wall::kMinusY}};
    std::unique_ptr<ZelRoom> room = roomfix::BoxRoom(shape);
    auto& objects = dynamic_cast<DrawableList&>(*room->GetObjectList());
    AddPillar(objects, -30, -20, 2, 40);
    AddPillar(objects, -10, 10, 2, 40);
    AddPillar(objects, 20, -25, 2, 40);
    // Comes after the pillars are appended, so the object list is complete when the floor polygons
    // are built.
    room->BuildFloorPolygons(NavParameters{}.floorCos);
    return room;
}

void BuildNet(benchmark::State& state, bool edgeBuilder) {
    NavParameters parameters;
    parameters.spacing = kRunFolderSpacing;
    const std::unique_ptr<ZelRoom> geometry = JungleRoom();
    size_t nodes = 0;
    for (auto _ : state) {
        // Made inside the loop so that no iteration starts with nodes left by the one before;
        // setup and teardown of the room and its links are therefore part of the measured time.
        Room room(geometry.get(), 1);
        PortalLink east(&room, 1, 2, 1, 0.0f, nullptr);
        PortalLink south(&room, 2, 3, 1, 0.0f, nullptr);
        NavNet& net = room.GetNavNet();
        net.SetParameters(parameters);
        net.SetSpacing(net.SpacingFor(*geometry));
        net.PlacePortalNodes(east, NavNet::kCostWeight, NavNet::kValueWeight, false);
        net.PlacePortalNodes(south, NavNet::kCostWeight, NavNet::kValueWeight, false);
        if (edgeBuilder)
            net.BuildEdgeNodes();
        else
            net.BuildGridNodes();
        nodes = net.Nodes().size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_NavGridBuild(benchmark::State& state) {
    BuildNet(state, false);
}
BENCHMARK(BM_NavGridBuild)->Unit(benchmark::kMillisecond);

void BM_NavEdgeBuild(benchmark::State& state) {
    BuildNet(state, true);
}
BENCHMARK(BM_NavEdgeBuild)->Unit(benchmark::kMillisecond);

}  // namespace
