// Drawing rooms through their portals down to the room depth, and display markers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/BBox2.h"
#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/WorldPrefs.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "world/DrawableList.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

const BBox2 kWholeView(Vertex2(-1, -1), Vertex2(1, 1));

// Loads the renderer's own preferences from an ini text (keys not given take their file
// defaults).
void UsePrefs(Renderer& renderer, const std::string& text) {
    roomfix::WriteTextFile("prefs.ini", text);
    renderer.OwnPrefs().Load("prefs.ini");
}

class RoomDrawing : public testing::Test {
protected:
    void SetUp() override {
        roomfix::WriteThreeRoomLevel("test.lev", {});
        InputFile file("test.lev");
        level_ = std::make_unique<Level>(file, nullptr, "test.lev");
    }

    // Draws room 1 from a camera at `position` looking along +x, towards its portal.
    void DrawFromFirstRoom(RecordingRenderer& renderer, const Vertex3& position) {
        // The third vector points backwards: looking along +x needs (-1, 0, 0) there, which is
        // also the cross product of the first two. To turn the view, change the first and third
        // together.
        const Matrix camera(Vertex3(0, -1, 0), Vertex3(0, 0, 1), Vertex3(-1, 0, 0), position);
        renderer.SetCamera(camera);
        level_->GetRoom(1)->Draw(renderer, camera, kWholeView, 0);
    }
    // Expected counts come from the loaded level itself, so the tests hold when the fixture's
    // walls change.
    int Triangles(int room) const {
        return level_->GetRoom(room)->GetZelRoom()->GetTriangleCount();
    }

    // Declared before level_ because members are destroyed in reverse order: the level goes first,
    // then the directory.
    testsupport::ScopedWorkDir dir_{"drawing"};
    std::unique_ptr<Level> level_;
};

}  // namespace

TEST_F(RoomDrawing, DepthLimitsHowManyRoomsAreDrawn) {
    const int all = Triangles(1) + Triangles(2) + Triangles(3);
    // Depth 1 stops at the camera's own room and each further step adds one room of the chain. The
    // level has three rooms, so 9 gives the same total as 3.
    const struct {
        int depth;
        int triangles;
    } cases[] = {{0, 0}, {1, Triangles(1)}, {2, Triangles(1) + Triangles(2)}, {3, all}, {9, all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Depths of 6 and more would go past the renderer's six clip planes.
        RecordingRenderer renderer;
        UsePrefs(renderer,
                 "[Portals]\nRoomDepth=" + std::to_string(c.depth) + "\nClipping=1\nZBuffer=1\n");
        DrawFromFirstRoom(renderer, {0, 0, 50});
        EXPECT_EQ(renderer.TrianglesDrawn(), c.triangles);
        for (const auto& call : renderer.calls) {
            if (call.op == "SetClipPlane" || call.op == "ClearClipPlane") {
                EXPECT_LT(call.value, 6);
            }
        }
        // Each transform and clip plane set for a portal has to be undone, or it would still act
        // on what is drawn next.
        EXPECT_EQ(renderer.Count("PushMatrix"), renderer.Count("PopMatrix"));
        EXPECT_EQ(renderer.Count("SetClipPlane"), renderer.Count("ClearClipPlane"));
    }
}

TEST_F(RoomDrawing, FarRoomsAreDrawnFirstAndSeenThroughTheOpening) {
    RecordingRenderer renderer;
    UsePrefs(renderer, "[Portals]\nRoomDepth=2\nBounding=1\n");
    DrawFromFirstRoom(renderer, {0, 0, 50});
    // The far room's triangles come first, inside the pushed portal transform.
    int inside = 0;
    int after = 0;
    // Nesting level of portal transforms: each push adds 1 and each pop takes 1 away, so a
    // triangle seen at 0 belongs to the camera's own room.
    int pushed = 0;
    for (const auto& call : renderer.calls) {
        pushed += call.op == "PushMatrix";
        pushed -= call.op == "PopMatrix";
        const bool triangle = call.op == "DrawTriangleColored";
        inside += triangle && pushed > 0;
        after += triangle && pushed == 0;
    }
    EXPECT_EQ(inside, Triangles(2));
    EXPECT_EQ(after, Triangles(1));
    // The sub-viewport narrows to the opening and is restored to the whole view after.
    int narrowed = 0;
    BBox2 last;
    for (const auto& call : renderer.calls) {
        if (call.op != "SetSubViewport") {
            continue;
        }
        last = call.box;
        // The whole view is 2 wide, so 1.9 leaves some slack for rounding. A box below that must
        // lie strictly inside the view on both sides.
        if (call.box.max.x - call.box.min.x < 1.9f) {
            ++narrowed;
            EXPECT_GT(call.box.min.x, -1.0f);
            EXPECT_LT(call.box.max.x, 1.0f);
        }
    }
    // Without a narrowed box the checks in the loop would not run and the test would prove
    // nothing.
    EXPECT_GE(narrowed, 1);
    EXPECT_EQ(last.min, kWholeView.min);
    EXPECT_EQ(last.max, kWholeView.max);
}

TEST_F(RoomDrawing, CullingAndBoundingStopPortalsOutOfView) {
    RecordingRenderer behind;
    UsePrefs(behind, "[Portals]\nRoomDepth=2\nCulling=1\n");
    // Behind the portal plane of room 1 (x = 100, facing -x): nothing through it.
    DrawFromFirstRoom(behind, {100.5f, 0, 50});
    // Depth 2 would admit room 2, so its missing triangles are due to the portal test and not to
    // the depth limit.
    EXPECT_EQ(behind.TrianglesDrawn(), Triangles(1));
    RecordingRenderer away;
    UsePrefs(away, "[Portals]\nRoomDepth=2\nCulling=0\nBounding=1\n");
    const Matrix lookingBack(Vertex3(0, 1, 0), Vertex3(0, 0, 1), Vertex3(1, 0, 0),
                             Vertex3(0, 0, 50));
    away.SetCamera(lookingBack);
    level_->GetRoom(1)->Draw(away, lookingBack, kWholeView, 0);
    EXPECT_EQ(away.TrianglesDrawn(), Triangles(1));
    EXPECT_EQ(away.Count("PushMatrix"), 0);
}

TEST(Markers, TetrahedronAndStrips) {
    auto owned = roomfix::BoxRoom({});
    ZelRoom& room = *owned;
    room.AddMarker(Vertex3(0, 0, 0), Vertex3(1, 0, 0), 2.0f);
    room.AddLinkMarker(Vertex3(1, 1, 1), Vertex3(1, 1, 1), Vertex3(0, 1, 0), 0.5f);
    // The link from (1, 1, 1) to itself has no length and adds nothing, so the one marker left is
    // the tetrahedron.
    ASSERT_EQ(room.Markers().Count(), 1);
    RecordingRenderer renderer;
    room.Markers().Draw(renderer);
    ASSERT_EQ(renderer.Count("DrawTriangleColored"), 3);
    // For a regular tetrahedron of edge 2 the height is 2 * sqrt(2/3) = 1.633 and the base corners
    // lie 2 / sqrt(3) = 1.155 from the axis.
    const Vertex3 apex = renderer.calls[1].corners[0];
    EXPECT_TRUE(apex.IsEqual(Vertex3(0, 0, 1.63299316f)));
    const Vertex3 base = renderer.calls[1].corners[1];
    EXPECT_NEAR(std::sqrt(base.x * base.x + base.y * base.y), 1.15470054f, 1e-5);
    // A vertical link is a strip offset by its width along x.
    MarkerSlot slot;
    room.AddLinkMarker(Vertex3(0, 0, 0), Vertex3(0, 0, 10), Vertex3(0, 1, 0), 0.5f, &slot);
    EXPECT_EQ(slot.Count(), 1);
}

TEST(Markers, ClearedWhileAnotherThreadAddsAndDraws) {
    auto room = roomfix::BoxRoom({});
    MarkerSlot& slot = room->Markers();
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        RecordingRenderer renderer;
        while (!stop) {
            slot.Draw(renderer);
            renderer.calls.clear();
        }
    });
    for (int i = 0; i < 200; ++i) {
        room->AddMarker(Vertex3(static_cast<float>(i), 0, 0), Vertex3(1, 1, 1), 1.0f);
        if (i % 10 == 0)
            slot.Clear();
    }
    // The flag must be set before join, or the drawer would go on looping and join would not
    // return.
    stop = true;
    drawer.join();
    // The last clear is at i = 190, after that round's add; rounds 191 to 199 then leave 9
    // markers.
    EXPECT_LT(slot.Count(), 10);
}
