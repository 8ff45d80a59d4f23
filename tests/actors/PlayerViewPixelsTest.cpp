// The display's 3D view on a real window: a frame of a player standing in the red room, facing
// the portal to the blue room, shows the red walls around and the blue room through the
// portal. Needs a display (the test command provides one); without one it skips, under CI=true it
// fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "actors/WorldObject.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "platform/Window.h"
#include "render/GLApi.h"
#include "render/GLRenderer.h"
#include "render/Image.h"
#include "render/WorldPrefs.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "ui/DisplayManager.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Keeps the picture of each frame as it is presented.
class CapturingRenderer : public GLRenderer {
public:
    using GLRenderer::GLRenderer;
    void SwapBuffers() override {
        // Read before the base class swaps, because the back buffer's content is undefined after a
        // swap.
        presented = ReadPixels(0, 0, 0, 0);
        GLRenderer::SwapBuffers();
    }
    // Null until the first swap, then replaced at each one, so it holds the last frame. It belongs
    // to the renderer and so outlives the game that was drawn.
    std::unique_ptr<Image> presented;
};

struct Rgb {
    int red;
    int green;
    int blue;
};

// Pixels are four bytes each, row after row, and column and row must lie inside the picture. In a
// 160 wide image, column 80 of row 60 starts at byte (60 * 160 + 80) * 4 = 38720.
Rgb PixelAt(const Image& image, int column, int row) {
    const uint8_t* p =
        image.Pixels().Data() + (static_cast<std::size_t>(row) * image.Width() + column) * 4;
    return {p[0], p[1], p[2]};
}

void WriteRedBlueLevel() {
    roomfix::WriteSolidTga("tga/red.tga", 16, 16, 230, 40, 30);
    roomfix::WriteSolidTga("tga/blue.tga", 16, 16, 30, 50, 230);
    roomfix::BoxRoomPlan first;
    first.textures = {"red.tga"};
    first.wallTexture = 0;
    first.portals = {{1, roomfix::Wall::kPlusX}};
    // Copied from the first plan, so the rooms differ only in texture and in the side of the
    // portal: +x of the red room meets -x of the blue one.
    roomfix::BoxRoomPlan second = first;
    second.textures = {"blue.tga"};
    second.portals = {{1, roomfix::Wall::kMinusX}};
    roomfix::WriteBlockFile("first.zel", *roomfix::BoxRoom(first));
    roomfix::WriteBlockFile("second.zel", *roomfix::BoxRoom(second));
    roomfix::WriteTextFile("two.lev",
                           "[Level]\nStartRoom=1\nNumRooms=2\n"
                           "[Room1]\nTemplate=first.zel\nRoom1=2\nPortal1=1\n"
                           "[Room2]\nTemplate=second.zel\nRoom1=1\nPortal1=1\n");
    roomfix::WriteTextFile("two.LOB", "");
    roomfix::WriteTextFile("eyes.rof", "[Info]\nType=Laser\n");
    roomfix::WriteTextFile("Preferences.ini",
                           "[AI]\nDLL=no_ai_here.so\n[Graphics]\nDisplay2D=0\n"
                           "[Portals]\nRoomDepth=2\nBounding=1\nClipping=1\n");
}

TEST(PlayerViewPixels, FrameShowsTheLevelFromThePlayersEyes) {
    ZEL_REQUIRE_DISPLAY();
    const testsupport::ScopedEnv noDialogs{{"ZEL_NO_DIALOGS", "1"}};
    testsupport::ScopedWorkDir dir("player-view");
    WriteRedBlueLevel();

    platform::WindowParams settings;
    settings.title = "player view";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.resizable = false;
    settings.hidden = true;
    platform::WindowError kind;
    std::string error;
    auto window = platform::CreateSystemWindow(settings, kind, error);
    ASSERT_TRUE(window) << error;
    auto context = window->CreateGLContext(error);
    ASSERT_TRUE(context) << error;
    // The renderer takes the GL context over, which is why it has to be destroyed before the
    // window at the end.
    auto renderer =
        std::make_unique<CapturingRenderer>(nullptr, std::move(context), GLApi::System());
    renderer->OwnPrefs().Load("Preferences.ini");
    renderer->Resize(kWidth, kHeight);

    {
        // The game lives in an inner scope so that it goes while the renderer and its context
        // still exist; the captured picture stays behind in the renderer.
        Game game;
        game.Loader().SetLevelFileName("two.lev");
        ASSERT_EQ(game.Loader().LoadLevel(), 1);
        // Drops whatever loading posted in game time, so the frame shows the level as it was
        // loaded.
        game.GameTimeQueue().Clear();
        // Textures and lighting need both the loaded level and the renderer, so they come after
        // LoadLevel and before the first frame.
        game.GetLevel()->LoadTextures(*renderer);
        game.GetLevel()->ComputeLighting(*renderer);
        game.View().SetupCamera();

        // In room 1, eyes 40 up, facing +x (its forward axis, -y, along +x) towards the portal.
        Location4D at;
        // The matrix takes its x, y and z axes and then the position. The y axis is (-1, 0, 0), so
        // forward is (1, 0, 0), and x cross y gives z, which keeps the frame right-handed. The
        // position is 34.8 up, which leaves 5.2 to the eyes at 40.
        at.SetRoomID(1);
        at.SetMatrix(
            Matrix(Vertex3(0, 1, 0), Vertex3(-1, 0, 0), Vertex3(0, 0, 1), Vertex3(-50, 0, 34.8f)),
            0);
        WorldObject* player = new WorldObject(game.Assets().GetDescription("eyes.rof"), at, 0, 0);
        game.Objects().SetPlayer(player);
        game.View().SetViewLocation(&player->GetLocation());

        DisplayManager display(&game, "", "");
        display.DrawFrame(*renderer);
        // The player was made with new and not added to the registry, so the test deletes it
        // itself. The game and the view still point at it and at its location, and both must let
        // go first.
        game.Objects().SetPlayer(nullptr);
        game.View().SetViewLocation(nullptr);
        delete player;
    }
    ASSERT_NE(renderer->presented, nullptr);
    const Image& image = *renderer->presented;
    ASSERT_EQ(image.Width(), kWidth);
    // The centre pixel lies along the line of sight, which runs through the portal. The textures
    // are (30, 50, 230) and (230, 40, 30); a margin of 40 between the channels tells them apart
    // without fixing the exact brightness.
    const Rgb throughPortal = PixelAt(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(throughPortal.blue, throughPortal.red + 40)
        << throughPortal.red << " " << throughPortal.green << " " << throughPortal.blue;
    // Column 4 is close to the left edge, beside the portal, where the player's own room shows.
    const Rgb wall = PixelAt(image, 4, kHeight / 2);
    EXPECT_GT(wall.red, wall.blue + 40) << wall.red << " " << wall.green << " " << wall.blue;
    // The order matters: the renderer with its context, then the window, then the platform layer
    // beneath both.
    renderer.reset();
    window.reset();
    platform::ShutdownSystem();
}

}  // namespace
