// One frame of a level through Room::Draw and GLRenderer against a bare client vertex-array
// draw of the same triangles under the same textures: a made-up level of 20 rooms, and the demo
// levels of the run folder named by ZEL_RUN_FOLDER (the content target's "run" folder), seen
// from the middle of their start room's floors. the triangles and texture
// binds that reach the renderer in one frame are kept, and the bare draw hands them to GL as one
// glDrawArrays per run of one texture. Both are timed to glFinish, interleaved, and the medians
// and their ratio printed (ours / bare). Needs a display (run it under xvfb-run).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "core/BBox.h"
#include "core/BBox2.h"
#include "core/InputFile.h"
#include "core/Matrix.h"
#include "level/Level.h"
#include "level/Room.h"
#include "platform/Window.h"
#include "render/GLApi.h"
#include "render/GLRenderer.h"
#include "render/WorldPrefs.h"
#include "tests/support/RoomFixtures.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

// Number of rooms in the made-up level. WriteLevel joins them in one straight chain, so 20 rooms
// give 19 joins, and rooms 1 and 20 have one portal each.
constexpr int kRooms = 20;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One run of triangles under one texture, as the renderer received them (white where the
// renderer's current colour applied).
struct Run {
    // Empty for a run that Keep opens itself, when a triangle arrives before the first kept state
    // change. Replay therefore tests it, since calling an empty std::function throws.
    std::function<void()> state;  // a state change of the renderer, replayed as it was made
    int texture = 0;
    // The three arrays run in step: vertex i starts at positions[3*i], colours[3*i] and
    // texCoords[2*i]. Keep adds to all of them at once, and Replay relies on that when it hands
    // them to one glDrawArrays.
    std::vector<GLfloat> positions;  // x y z
    std::vector<GLfloat> colours;    // r g b
    std::vector<GLfloat> texCoords;  // s t
};

// The GL renderer, keeping what reaches it while `capturing` is set.
class KeepingRenderer : public GLRenderer {
public:
    using GLRenderer::GLRenderer;

    // Only a change of texture opens a new run, so triangles drawn under repeated binds of one id
    // stay together in one draw. The comparison has to come before the base call, which makes the
    // id the bound one. The kept step names GLRenderer::BindTexture outright, so a replay does not
    // come back through this override and get recorded again.
    void BindTexture(int id) override {
        if (id != GetBoundTexture()) {
            Step([this, id] { GLRenderer::BindTexture(id); });
        }
        GLRenderer::BindTexture(id);
    }
    void SetSubViewport(const BBox2& part) override {
        Step([this, part] { GLRenderer::SetSubViewport(part); });
        GLRenderer::SetSubViewport(part);
    }
    // The plane is captured by value because the caller's object may be gone by the time of the
    // replay. The result goes to the caller of the live call only; a replayed step drops it.
    Plane4 SetClipPlane(int index, const Plane4& plane) override {
        Step([this, index, plane] { GLRenderer::SetClipPlane(index, plane); });
        return GLRenderer::SetClipPlane(index, plane);
    }
    void ClearClipPlane(int index) override {
        Step([this, index] { GLRenderer::ClearClipPlane(index); });
        GLRenderer::ClearClipPlane(index);
    }
    void SetBlendMode(int mode) override {
        Step([this, mode] { GLRenderer::SetBlendMode(mode); });
        GLRenderer::SetBlendMode(mode);
    }
    void PushMatrix() override {
        Step([this] { GLRenderer::PushMatrix(); });
        GLRenderer::PushMatrix();
    }
    void PopMatrix() override {
        Step([this] { GLRenderer::PopMatrix(); });
        GLRenderer::PopMatrix();
    }
    void MultMatrix(const Matrix& m) override {
        Step([this, m] { GLRenderer::MultMatrix(m); });
        GLRenderer::MultMatrix(m);
    }
    void SetColor(const Vertex3& rgb) override {
        Step([this, rgb] { GLRenderer::SetColor(rgb); });
        GLRenderer::SetColor(rgb);
    }
    void SetFog(bool on) override {
        Step([this, on] { GLRenderer::SetFog(on); });
        GLRenderer::SetFog(on);
    }
    void ClearDepth() override {
        Step([this] { GLRenderer::ClearDepth(); });
        GLRenderer::ClearDepth();
    }
    // The vertices are copied from the pointers at once and then passed on, so the frame being
    // captured is also drawn as usual.
    void DrawTriangleTexturedColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                                     const Vertex2* ta, const Vertex2* tb, const Vertex2* tc,
                                     const Vertex3* ca, const Vertex3* cb,
                                     const Vertex3* cc) override {
        if (capturing) {
            Keep(*a, *ta, *ca);
            Keep(*b, *tb, *cb);
            Keep(*c, *tc, *cc);
        }
        GLRenderer::DrawTriangleTexturedColored(a, b, c, ta, tb, tc, ca, cb, cc);
    }
    // An untextured triangle still gets a coordinate pair of (0, 0) for each vertex. Without it
    // texCoords would fall behind positions and later vertices of the same run would take the
    // wrong coordinates.
    void DrawTriangleColored(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                             const Vertex3* ca, const Vertex3* cb, const Vertex3* cc) override {
        if (capturing) {
            Keep(*a, Vertex2(0, 0), *ca);
            Keep(*b, Vertex2(0, 0), *cb);
            Keep(*c, Vertex2(0, 0), *cc);
        }
        GLRenderer::DrawTriangleColored(a, b, c, ca, cb, cc);
    }

    void DrawTriangleTextured(const Vertex3* a, const Vertex3* b, const Vertex3* c,
                              const Vertex2* ta, const Vertex2* tb, const Vertex2* tc) override {
        if (capturing) {
            const Vertex3 white(1, 1, 1);
            Keep(*a, *ta, white);
            Keep(*b, *tb, white);
            Keep(*c, *tc, white);
        }
        GLRenderer::DrawTriangleTextured(a, b, c, ta, tb, tc);
    }
    void DrawTriangle(const Vertex3* a, const Vertex3* b, const Vertex3* c) override {
        if (capturing) {
            const Vertex3 white(1, 1, 1);
            Keep(*a, Vertex2(0, 0), white);
            Keep(*b, Vertex2(0, 0), white);
            Keep(*c, Vertex2(0, 0), white);
        }
        GLRenderer::DrawTriangle(a, b, c);
    }

    // Replays the frame's state changes and hands its triangles to GL bare.
    void Replay() const;

    // Three vertices of three floats make nine floats a triangle, so a run with 36 position floats
    // counts as 4. Runs that hold only a state change add nothing.
    size_t Triangles() const {
        size_t count = 0;
        for (const Run& run : runs) {
            count += run.positions.size() / 9;
        }
        return count;
    }

    // The benchmark sets this around a single untimed frame. Runs are appended and not cleared
    // here, so capturing a second frame would add its triangles behind the first.
    bool capturing = false;
    std::vector<Run> runs;

private:
    // Opens a new run headed by the change, and the triangles that follow go into it. Two changes
    // in a row leave the first run without vertices; it must stay in the list all the same, as its
    // change still has to be replayed in order.
    void Step(std::function<void()> change) {
        if (capturing) {
            runs.push_back({std::move(change), GetBoundTexture(), {}, {}, {}});
        }
    }
    // Adds one vertex to the latest run; the draw overrides call it three times for each triangle.
    void Keep(const Vertex3& p, const Vertex2& st, const Vertex3& colour) {
        if (runs.empty()) {
            runs.push_back({{}, GetBoundTexture(), {}, {}, {}});
        }
        Run& run = runs.back();
        run.positions.insert(run.positions.end(), {p.x, p.y, p.z});
        run.texCoords.insert(run.texCoords.end(), {st.x, st.y});
        // Colours are limited to 0..1 as they are stored, so a lit vertex of (1.4, 0.5, -0.2) is
        // kept as (1, 0.5, 0).
        run.colours.insert(run.colours.end(),
                           {std::clamp(colour.x, 0.0f, 1.0f), std::clamp(colour.y, 0.0f, 1.0f),
                            std::clamp(colour.z, 0.0f, 1.0f)});
    }
};

// Writes the texture, one block file per room and bench.lev by relative paths, so the scratch
// folder must be set up before the call. Room n has portal 1 on its -x wall towards room n-1 and
// portal 2 on its +x wall towards room n+1. Room 2, for example, gets Room1=1, Portal1=2, Room2=3
// and Portal2=1.
void WriteLevel() {
    roomfix::WriteSolidTga("tga/wall.tga", 64, 64, 180, 170, 150);
    std::ostringstream lev;
    lev << "[Level]\nStartRoom=1\nNumRooms=" << kRooms << "\n";
    for (int n = 1; n <= kRooms; ++n) {
        roomfix::BoxRoomPlan layout;
        layout.textures = {"wall.tga"};
        layout.wallTexture = 0;
        // The first room has no neighbour on the -x side and the last none on the +x side. The
        // same two conditions guard the level entries below, and both places must agree or an
        // entry would name a portal that the room's file lacks.
        if (n > 1)
            layout.portals.push_back({1, roomfix::Wall::kMinusX});
        if (n < kRooms)
            layout.portals.push_back({2, roomfix::Wall::kPlusX});
        std::ostringstream file;
        file << "r" << n << ".zel";
        roomfix::WriteBlockFile(file.str(), *roomfix::BoxRoom(layout));
        lev << "[Room" << n << "]\nTemplate=" << file.str() << "\n";
        if (n > 1)
            lev << "Room1=" << n - 1 << "\nPortal1=2\n";
        if (n < kRooms)
            lev << "Room2=" << n + 1 << "\nPortal2=1\n";
    }
    roomfix::WriteTextFile("bench.lev", lev.str());
}

void KeepingRenderer::Replay() const {
    // The renderer's own client-array state is left as it was.
    const GLboolean vertexOn = glIsEnabled(GL_VERTEX_ARRAY);
    const GLboolean colourOn = glIsEnabled(GL_COLOR_ARRAY);
    const GLboolean texOn = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Each state change is made through the renderer just before the triangles that were drawn
    // under it, so the bare time includes these changes too. The order of the runs is the order of
    // the frame and must be kept.
    for (const Run& run : runs) {
        if (run.state) {
            run.state();
        }
        if (run.positions.empty()) {
            continue;
        }
        // A stride of 0 means tightly packed. GL reads client arrays when glDrawArrays is called,
        // so the vectors must stay unchanged until then.
        glVertexPointer(3, GL_FLOAT, 0, run.positions.data());
        glColorPointer(3, GL_FLOAT, 0, run.colours.data());
        glTexCoordPointer(2, GL_FLOAT, 0, run.texCoords.data());
        // The count is in vertices, not floats or triangles: 36 position floats give 12.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(run.positions.size() / 3));
    }
    auto restore = [](GLenum array, GLboolean on) {
        if (on) {
            glEnableClientState(array);
        } else {
            glDisableClientState(array);
        }
    };
    restore(GL_VERTEX_ARRAY, vertexOn);
    restore(GL_COLOR_ARRAY, colourOn);
    restore(GL_TEXTURE_COORD_ARRAY, texOn);
}

// A camera in the middle of the room's floors, at eye height, looking along +x; the made-up
// level's own when it has no floors.
Matrix CameraIn(const Room& room) {
    // The room must have a ZelRoom, as the pointer is followed without a test. The empty case
    // returns early because the code below reads polygon 0.
    const RoomFloors& floors = room.GetZelRoom()->Floors();
    if (floors.IsEmpty()) {
        return Matrix(Vertex3(0, -1, 0), Vertex3(0, 0, 1), Vertex3(-1, 0, 0), Vertex3(-50, 0, 40));
    }
    BBox box = floors.Polygon(0).Bounds();
    for (int i = 1; i < floors.Count(); ++i) {
        box |= floors.Polygon(i).Bounds();
    }
    // The eye is centred over the joined bounds and 6 units above the highest floor point. Floors
    // spanning x 0..100 and y -20..20 with a top at z 0 give (50, 0, 6). The third axis is -x, the
    // opposite of the view direction.
    const Vertex3 eye((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                      box.max.z + 6.0f);
    return Matrix(Vertex3(0, -1, 0), Vertex3(0, 0, 1), Vertex3(-1, 0, 0), eye);
}

const char* const kLevels[] = {"", "L1.lev", "L2.lev", "L3.lev", "L5.lev"};

void BM_FrameAgainstBareDraw(benchmark::State& state) {
    const std::string levelName = kLevels[static_cast<size_t>(state.range(0))];
    std::unique_ptr<testsupport::ScopedWorkDir> scratch;
    // Read before either branch can change the working directory, so that it can be put back at
    // the end.
    const auto formerDir = std::filesystem::current_path();
    if (levelName.empty()) {
        scratch = std::make_unique<testsupport::ScopedWorkDir>("bench-frame");
        WriteLevel();
    } else {
        const char* folder = std::getenv("ZEL_RUN_FOLDER");
        // The null test comes first, since a path must not be built from a null pointer. At this
        // point the directory has not been changed, so the early return has nothing to put back.
        if (folder == nullptr ||
            !std::filesystem::exists(std::filesystem::path(folder) / levelName)) {
            state.SkipWithError("set ZEL_RUN_FOLDER to a run folder with the demo levels");
            return;
        }
        std::filesystem::current_path(folder);
    }
    platform::WindowParams params;
    params.title = "frame bench";
    params.width = kWidth;
    params.height = kHeight;
    params.resizable = false;
    params.hidden = true;
    platform::WindowError kind;
    std::string error;
    auto window = platform::CreateSystemWindow(params, kind, error);
    // A failed window also leaves the context null, so the one test below covers both failures,
    // with the reason in error.
    auto context = window ? window->CreateGLContext(error) : nullptr;
    if (!context) {
        state.SkipWithError(("no GL window: " + error).c_str());
        return;
    }
    {
        // The renderer takes over the context. The enclosing block ends the level and then the
        // renderer before the window is reset and the window system shut down below.
        KeepingRenderer renderer(nullptr, std::move(context), GLApi::System());
        renderer.Resize(kWidth, kHeight);
        const std::string fileName = levelName.empty() ? std::string("bench.lev") : levelName;
        InputFile file(fileName);
        Level level(file, nullptr, fileName);
        level.LoadTextures(renderer);
        level.ComputeLighting(renderer);
        const Matrix camera = CameraIn(*level.GetStartRoom());
        const BBox2 whole(Vertex2(-1, -1), Vertex2(1, 1));
        // glFinish waits until GL has carried out all that was issued, so the time covers the
        // drawing and not just handing over the calls. Textures and lighting were prepared above
        // and stay out of it.
        auto frame = [&] {
            renderer.Clear();
            renderer.SetCamera(camera);
            level.GetStartRoom()->Draw(renderer, camera, whole, 0);
            renderer.Flush();
            glFinish();
        };
        renderer.capturing = true;
        frame();
        renderer.capturing = false;
        // KeepingRenderer does not override Clear or SetCamera, so the bare frame makes those
        // calls itself before the replay. Capturing is off again by now, so the runs stay fixed
        // and each pass draws the same frame.
        auto bare = [&] {
            renderer.Clear();
            renderer.SetCamera(camera);
            renderer.Flush();
            renderer.Replay();
            glFinish();
        };
        bench::Interleave(state, frame, bare, "bare_us");
        state.counters["triangles"] = static_cast<double>(renderer.Triangles());
        // Counts runs with only a state change as well, so it can be higher than the number of
        // glDrawArrays calls in the replay.
        state.counters["runs"] = static_cast<double>(renderer.runs.size());
    }
    window.reset();
    platform::ShutdownSystem();
    std::filesystem::current_path(formerDir);
}
// DenseRange includes both ends, so 0 to 4 makes five cases, one for each entry of kLevels. The
// array and this range must change together, or the index would run past the end.
BENCHMARK(BM_FrameAgainstBareDraw)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
