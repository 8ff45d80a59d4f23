// The view camera: its defaults, the camera of a level's start room, the game's camera from
// the preferences, and the eye view that the display draws from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "actors/WorldObject.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "frame/ViewCamera.h"
#include "level/Level.h"
#include "level/Room.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "ui/ViewFromObject.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

bool NearlyAt(const Vertex3& a, const Vertex3& b) {
    // Compares by distance, because rotated axes and the eye position carry float rounding.
    return (a - b).Length() < 1e-4f;
}

TEST(ViewCamera, DefaultsDrawNoRoom) {
    ViewCamera camera;
    EXPECT_FLOAT_EQ(camera.GetFocal(), 26.25f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 1.5f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 40000.0f);
    EXPECT_EQ(camera.GetPlacement(), Matrix());
    EXPECT_EQ(camera.GetRoom(), nullptr);
    EXPECT_EQ(camera.GetFollowedId(), ViewCamera::kNoObject);
    RecordingRenderer renderer;
    camera.Draw(renderer);
    EXPECT_EQ(renderer.TrianglesDrawn(), 0);
    camera.Draw();  // no window: nothing at all
}

TEST(ViewCamera, LooksFromTheStartRoomsCamera) {
    auto room = roomfix::BoxRoom({});
    // The matrix is copied here because the next steps move the room into the level and leave the
    // pointer null.
    const Matrix expected = room->GetCamera()->GetMatrix();
    // Without this guard, a camera that ignored the room and kept its default placement would pass
    // the comparison below.
    ASSERT_NE(expected, Matrix());
    Level level(std::move(room), "box.zel");
    const ViewCamera camera(nullptr, &level);
    EXPECT_EQ(camera.GetRoom(), level.GetStartRoom());
    EXPECT_EQ(camera.GetPlacement(), expected);
    EXPECT_FLOAT_EQ(camera.GetFocal(), 26.25f);

    RecordingRenderer renderer;
    // Draws through a copy, which must carry the room along: triangles appear, where the default
    // camera draws none.
    ViewCamera(camera).Draw(renderer);
    EXPECT_GT(renderer.TrianglesDrawn(), 0);

    const ViewCamera none(nullptr, nullptr);
    EXPECT_EQ(none.GetRoom(), nullptr);
    EXPECT_EQ(none.GetPlacement(), Matrix());
}

// Loads a level of one box room into a full Game. Members are destroyed in reverse order, so the
// game goes first, while its work folder and environment setting still exist.
class EyeView : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        // Focal, Near and Far all differ from the camera's defaults of 26.25, 1.5 and 40000, so a
        // camera that ignores the preferences fails the test below.
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n[Graphics]\nFocal=3.5\nNear=2\nFar=900\n");
        roomfix::WriteBlockFile("box.zel", *roomfix::BoxRoom({}));
        roomfix::WriteTextFile("eyes.rof", "[Info]\nType=Laser\n");
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("box.zel");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        // Drops whatever the load queued in game time, so that no event is left to disturb the
        // object a test places.
        game_->GameTimeQueue().Clear();
    }
    void TearDown() override { game_->GameTimeQueue().Clear(); }

    testsupport::ScopedWorkDir dir_{"eye-view"};
    std::unique_ptr<Game> game_;
};

TEST_F(EyeView, GameCameraTakesFocalNearAndFarFromThePreferences) {
    game_->View().SetupCamera();
    const ViewCamera* camera = game_->View().GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetFocal(), 3.5f);
    EXPECT_FLOAT_EQ(camera->GetNear(), 2.0f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 900.0f);
    EXPECT_EQ(camera->GetRoom(), game_->GetLevel()->GetStartRoom());
}

TEST_F(EyeView, LooksAlongTheObjectsForwardAxisFromItsEyes) {
    game_->View().SetupCamera();
    // Facing +x (forward is the object's -y axis), standing at (10, 20, 0) in room 1.
    Location4D at;
    at.SetRoomID(1);
    at.SetMatrix(Matrix(Vertex3(0, 1, 0), Vertex3(-1, 0, 0), Vertex3(0, 0, 1), Vertex3(10, 20, 0)),
                 0);
    auto made = std::make_unique<WorldObject>(game_->Assets().GetDescription("eyes.rof"), at, 0, 0);
    // The world takes ownership in the next step; the raw pointer is kept to change the object's
    // velocity later.
    WorldObject* object = made.get();
    game_->Objects().AddObject(nullptr, std::move(made));
    game_->Clock().SetFrameTime(0);

    std::optional<ViewCamera> view = ViewFromObject(*game_, object, nullptr, 0);
    ASSERT_TRUE(view.has_value());
    // The view's axes are not the object's: the camera looks along its own -z with y up. The
    // object's y axis is (-1, 0, 0), so its forward -y is (1, 0, 0), and that has to equal the
    // view's -z. The eye sits 5.2 above the position.
    const Matrix& m = view->GetPlacement();
    EXPECT_TRUE(NearlyAt(m.GetTranslation(), Vertex3(10, 20, 5.2f)));  // standing still: no bob
    EXPECT_TRUE(NearlyAt(m.GetZAxis() * -1.0f, Vertex3(1, 0, 0)));     // the view looks forward
    EXPECT_TRUE(NearlyAt(m.GetYAxis(), Vertex3(0, 0, 1)));             // with z up
    EXPECT_EQ(view->GetFollowedId(), object->GetId());
    EXPECT_EQ(view->GetRoom(), game_->GetLevel()->GetRoom(1));
    EXPECT_FLOAT_EQ(view->GetFocal(), game_->View().GetCamera()->GetFocal());

    // Walking at 0.01 units per ms bobs the eye by 0.15 x cos(t pi 0.0026).
    object->GetLocation().velocity = Vertex3(0.01f, 0, 0);
    // The location is read at the frame time without any update having run: 100 ms at 0.01 carries
    // x from 10 to 11. The bob is 0.15 x cos(0.817), about 0.103, which puts the eye near z 5.303.
    game_->Clock().SetFrameTime(100);
    view = ViewFromObject(*game_, object, nullptr, 0);
    const float bob = 0.15f * std::cos(100 * 3.14159265f * 0.0026f);
    EXPECT_TRUE(NearlyAt(view->GetPlacement().GetTranslation(), Vertex3(11, 20, 5.2f + bob)));

    EXPECT_FALSE(ViewFromObject(*game_, nullptr, nullptr, 0).has_value());
    Room* room = game_->GetLevel()->GetRoom(1);
    // A room passed in takes precedence over the object: the view is then the room's fixed camera
    // and follows nobody, although an object was given too.
    view = ViewFromObject(*game_, object, room, 0);
    EXPECT_EQ(view->GetPlacement(), room->GetZelRoom()->GetCamera()->GetMatrix());
    EXPECT_EQ(view->GetFollowedId(), ViewCamera::kNoObject);
}

}  // namespace
