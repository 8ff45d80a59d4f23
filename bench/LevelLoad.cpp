// Loading a level of 20 rooms (block stream, textures, lighting) and drawing one frame of it
// through its portals with the software transform.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/BBox2.h"
#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/WorldPrefs.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "world/ZelRoom.h"

namespace {

// Sets the chain's length in WriteLevel only; the RoomDepth=20 preference of the drawing benchmark
// is written out by hand and does not follow it.
constexpr int kRooms = 20;

// A renderer that only counts what reaches it.
class CountingRenderer : public RecordingRenderer {
public:
    // The base version is not called, so a triangle costs one increment and the timing stays on
    // the work done before it gets here.
    void DrawTriangle4Colored(const Vertex4*, const Vertex4*, const Vertex4*, const Vertex3*,
                              const Vertex3*, const Vertex3*) override {
        ++triangles;
    }
    void DrawTriangle4TexturedColored(const Vertex4*, const Vertex4*, const Vertex4*,
                                      const Vertex3*, const Vertex3*, const Vertex3*,
                                      const Vertex3*, const Vertex3*, const Vertex3*) override {
        ++triangles;
    }
    void BindTexture(int id) override { boundTexture = id; }
    void SetSubViewport(const BBox2&) override {}
    void PushMatrix() override { RecordingRenderer::PushMatrix(); }
    // Raised only by the two overrides above, and never reset by the class itself.
    int triangles = 0;
};

// Writes room files r1.zel .. r20.zel joined along x, their wall texture and the level file.
void WriteLevel() {
    // The rooms name this texture as plain wall.tga, without the folder. Paths are relative, so
    // the caller must have entered its scratch folder first.
    roomfix::WriteSolidTga("tga/wall.tga", 64, 64, 180, 170, 150);
    std::ostringstream lev;
    lev << "[Level]\nStartRoom=1\nNumRooms=" << kRooms << "\n";
    for (int n = 1; n <= kRooms; ++n) {
        roomfix::BoxRoomPlan layout;
        layout.textures = {"wall.tga"};
        layout.wallTexture = 0;
        if (n > 1)
            layout.portals.push_back({1, roomfix::Wall::kMinusX});
        if (n < kRooms)
            layout.portals.push_back({2, roomfix::Wall::kPlusX});
        std::ostringstream file;
        file << "r" << n << ".zel";
        roomfix::WriteBlockFile(file.str(), *roomfix::BoxRoom(layout));
        lev << "[Room" << n << "]\nTemplate=" << file.str() << "\n";
        // Portal 1 leads back to the previous room's portal 2, and portal 2 on to the next room's
        // portal 1. Room 2 thus gets Room1=1, Portal1=2, Room2=3, Portal2=1. Rooms 1 and 20 each
        // lack the link that would leave the chain, matching the walls left without a portal
        // above.
        if (n > 1)
            lev << "Room1=" << n - 1 << "\nPortal1=2\n";
        if (n < kRooms)
            lev << "Room2=" << n + 1 << "\nPortal2=1\n";
    }
    roomfix::WriteTextFile("bench.lev", lev.str());
}

std::unique_ptr<Level> LoadLit(Renderer& renderer) {
    InputFile file("bench.lev");
    auto level = std::make_unique<Level>(file, nullptr, "bench.lev");
    level->LoadTextures(renderer);
    level->ComputeLighting(renderer);
    return level;
}

void BM_LoadLevel20Rooms(benchmark::State& state) {
    testsupport::ScopedWorkDir dir("bench-load");
    WriteLevel();
    for (auto _ : state) {
        CountingRenderer renderer;
        // The returned level is a temporary, so its destruction is timed along with the load, and
        // it ends before the renderer does.
        benchmark::DoNotOptimize(LoadLit(renderer));
    }
}
BENCHMARK(BM_LoadLevel20Rooms)->Unit(benchmark::kMillisecond);

void BM_DrawFrameSoftwareTransform(benchmark::State& state) {
    testsupport::ScopedWorkDir dir("bench-draw");
    WriteLevel();
    roomfix::WriteTextFile("prefs.ini",
                           "[Graphics]\nSoftwareXForm=1\n[Portals]\nRoomDepth=20\nCulling=1\n"
                           "Bounding=1\nClipping=1\n");
    CountingRenderer renderer;
    // Loaded before the level, so the preferences already hold while textures and lighting are
    // made.
    renderer.OwnPrefs().Load("prefs.ini");
    auto level = LoadLit(renderer);
    // From the start room, looking along +x through every portal of the chain.
    const Matrix camera(Vertex3(0, -1, 0), Vertex3(0, 0, 1), Vertex3(-1, 0, 0),
                        Vertex3(-50, 0, 40));
    // The full view, -1 to 1 on both axes.
    const BBox2 whole(Vertex2(-1, -1), Vertex2(1, 1));
    for (auto _ : state) {
        // Cleared for each frame, so the counter reported after the loop is one frame's triangles,
        // not a sum over iterations.
        renderer.triangles = 0;
        renderer.SetCamera(camera);
        level->GetStartRoom()->Draw(renderer, camera, whole, 0);
        benchmark::DoNotOptimize(renderer.triangles);
    }
    state.counters["triangles"] = renderer.triangles;
}
BENCHMARK(BM_DrawFrameSoftwareTransform)->Unit(benchmark::kMicrosecond);

}  // namespace
