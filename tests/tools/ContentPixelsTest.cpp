// Every mission level of the built run folder drawn from its start room's camera with the OpenGL
// renderer on a real window: the picture is lit and textured, not one colour. Needs a display (the
// test command provides one); without one it skips, under CI=true it fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/BBox2.h"
#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "render/GLRenderer.h"
#include "render/Image.h"
#include "render/TgaFile.h"
#include "render/WorldPrefs.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Base names: the test adds .lev to open a level and .tga to name a kept picture.
const char* const kLevels[] = {"TR1", "TR2", "TR6", "L1", "L2",      "L3",
                               "L5",  "L6",  "L7",  "L8", "Vietnam", "FPP_main"};

struct Picture {
    std::set<int> colours;
    double brightness = 0;  // mean of red, green and blue, 0..255
};

// Collects the distinct colours and the mean brightness of an image stored as four bytes a pixel,
// row after row. The image must have at least one pixel, because the mean divides by the pixel
// count.
Picture Measure(const Image& image) {
    Picture picture;
    double sum = 0;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const uint8_t* p =
                image.Pixels().Data() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
            // Packs three bytes into one int so that equal colours fall together in the set: 255,
            // 128, 0 becomes 255 + 128 * 256 = 33023. The fourth byte is left out.
            picture.colours.insert(p[0] | p[1] << 8 | p[2] << 16);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    }
    picture.brightness = sum / (image.Width() * image.Height());
    return picture;
}

}  // namespace

TEST(ContentPixels, EveryLevelsStartViewIsLitAndTextured) {
    ZEL_REQUIRE_DISPLAY();
    const testsupport::ScopedTempDir root("content-pixels");
    ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", root.Path(), {}});
    // The preferences and levels below are opened by bare file name, so the built folder has to be
    // the working directory first.
    const testsupport::InFolder in(root.Path());

    GLTestWindow gl("content pixels", kWidth, kHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();
    renderer.OwnPrefs().Load("Preferences.ini");
    const Preferences& prefs = renderer.OwnPrefs();
    for (const char* base : kLevels) {
        SCOPED_TRACE(base);
        const std::string name = std::string(base) + ".lev";
        InputFile file(name);
        Level level(file, nullptr, name);
        // Textures and lighting are prepared before the draw, since the checks below measure both
        // in the finished picture.
        level.LoadTextures(renderer);
        level.ComputeLighting(renderer);

        Room* start = level.GetStartRoom();
        ASSERT_NE(start, nullptr);
        const Matrix camera = start->GetZelRoom()->GetCamera()->GetMatrix();
        renderer.SetViewport(BBox2(Vertex2(0, 0), Vertex2(1, 1)));
        renderer.Clear();
        renderer.SetCamera(camera);
        renderer.SetFocal(static_cast<float>(prefs.Double(kPrefFocal)));
        renderer.SetNearFar(static_cast<float>(prefs.Double(kPrefNear)),
                            static_cast<float>(prefs.Double(kPrefFar)));
        start->Draw(renderer, camera, BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 0);
        renderer.Flush();
        std::unique_ptr<Image> image = renderer.ReadPixels(0, 0, 0, 0);
        ASSERT_NE(image, nullptr);
        // Setting this variable to a folder keeps the pictures for a look by eye. Writing comes
        // before the checks, so a picture that fails them is kept too. Give an absolute path: a
        // relative one would be taken from the temporary run folder, which is deleted at the end.
        if (const char* keep = std::getenv("ZEL_CONTENT_PICTURES")) {
            std::ofstream out(fs::path(keep) / (std::string(base) + ".tga"), std::ios::binary);
            WriteTga(out, *image);
        }
        const Picture picture = Measure(*image);
        // A picture cleared to one colour would count 1 here. The brightness limits catch views
        // that are nearly black or nearly white, which could still hold many colours.
        EXPECT_GT(picture.colours.size(), 200u);
        EXPECT_GT(picture.brightness, 40.0);
        EXPECT_LT(picture.brightness, 240.0);
    }
}
