// A level built through the world model's writers, loaded, lit, textured and drawn through its
// portal with the OpenGL renderer on a real window; the pixels are read back. Needs a display (the
// test command provides one); without one it skips, under CI=true it fails.
#include <gtest/gtest.h>

#include "core/BBox2.h"
#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/GLRenderer.h"
#include "render/Image.h"
#include "render/WorldPrefs.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/RoomFixtures.h"
#include "world/ZelRoom.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Rgb {
    int red;
    int green;
    int blue;
};

Rgb PixelAt(const Image& image, int column, int row) {
    const uint8_t* p =
        image.Pixels().Data() + (static_cast<std::size_t>(row) * image.Width() + column) * 4;
    return {p[0], p[1], p[2]};
}

// Two rooms side by side along x: red walls in the first, blue walls in the second.
void WriteTwoRoomLevel() {
    roomfix::WriteSolidTga("tga/red.tga", 16, 16, 230, 40, 30);
    roomfix::WriteSolidTga("tga/blue.tga", 16, 16, 30, 50, 230);
    roomfix::BoxRoomPlan first;
    first.textures = {"red.tga"};
    first.wallTexture = 0;
    first.portals = {{1, roomfix::Wall::kPlusX}};
    roomfix::BoxRoomPlan second = first;
    second.textures = {"blue.tga"};
    second.portals = {{1, roomfix::Wall::kMinusX}};
    roomfix::WriteBlockFile("first.zel", *roomfix::BoxRoom(first));
    roomfix::WriteBlockFile("second.zel", *roomfix::BoxRoom(second));
    roomfix::WriteTextFile("two.lev",
                           "[Level]\nStartRoom=1\nNumRooms=2\n"
                           "[Room1]\nTemplate=first.zel\nRoom1=2\nPortal1=1\n"
                           "[Room2]\nTemplate=second.zel\nRoom1=1\nPortal1=1\n");
    roomfix::WriteTextFile("prefs.ini", "[Portals]\nRoomDepth=2\nBounding=1\nClipping=1\n");
}

}  // namespace

TEST(LevelPixels, LitTexturedWallAndSecondRoomThroughThePortal) {
    ZEL_REQUIRE_DISPLAY();
    testsupport::ScopedWorkDir dir("pixels");
    WriteTwoRoomLevel();
    GLTestWindow gl("level pixels", kWidth, kHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();
    renderer.OwnPrefs().Load("prefs.ini");
    InputFile file("two.lev");
    Level level(file, nullptr, "two.lev");
    level.LoadTextures(renderer);
    level.ComputeLighting(renderer);

    renderer.SetViewport(BBox2(Vertex2(0, 0), Vertex2(1, 1)));
    renderer.Clear();
    // In room 1, at eye height, looking along +x at the portal 150 units ahead.
    const Matrix camera(Vertex3(0, -1, 0), Vertex3(0, 0, 1), Vertex3(-1, 0, 0),
                        Vertex3(-50, 0, 40));
    renderer.SetCamera(camera);
    level.GetStartRoom()->Draw(renderer, camera, BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 0);
    renderer.Flush();
    std::unique_ptr<Image> image = renderer.ReadPixels(0, 0, 0, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), kWidth);

    const Rgb throughPortal = PixelAt(*image, kWidth / 2, kHeight / 2);
    EXPECT_GT(throughPortal.blue, throughPortal.red + 40)
        << throughPortal.red << " " << throughPortal.green << " " << throughPortal.blue;
    const Rgb wall = PixelAt(*image, 4, kHeight / 2);
    EXPECT_GT(wall.red, wall.blue + 40) << wall.red << " " << wall.green << " " << wall.blue;
    EXPECT_GT(wall.red, 60);
}
