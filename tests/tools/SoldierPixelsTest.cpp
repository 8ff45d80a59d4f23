// The soldiers of both sides drawn in a mission room with the OpenGL renderer on a real window:
// each shows up in the colour of its side's uniform. Needs a display (tests/e2e/
// content_level_draws.sh runs it under Xvfb); without one it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "actors/Character.h"
#include "actors/TroopDesc.h"
#include "core/BBox2.h"
#include "core/InputFile.h"
#include "frame/Game.h"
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
#include "world/AnimationCode.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The first three bytes of a pixel are red, green and blue here. A pixel can be neither blue nor
// red, but never both, because blue needs b[2] above b[0] and red needs the opposite.
struct Count {
    int changed = 0;  // pixels the soldier covers
    int blue = 0;     // of those, clearly blue
    int red = 0;      // of those, clearly red
};

// Walks both pictures in step, four bytes to a pixel, and ignores the fourth byte. The loop bound
// comes from the empty picture alone, so both must have the same size. A soldier's pixel that
// happens to match the background exactly is not counted.
Count Compare(const Image& empty, const Image& withSoldier) {
    Count count;
    const uint8_t* a = empty.Pixels().Data();
    const uint8_t* b = withSoldier.Pixels().Data();
    for (int i = 0; i < empty.Width() * empty.Height(); ++i, a += 4, b += 4) {
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) {
            continue;
        }
        ++count.changed;
        // The sums are done in int, so they do not wrap at 255. For example (60, 80, 121) is blue,
        // since 121 exceeds both 100 and 100, while a grey such as (90, 90, 90) counts only as
        // changed.
        if (b[2] > b[0] + 40 && b[2] > b[1] + 20) {
            ++count.blue;
        }
        if (b[0] > b[1] + 60 && b[0] > b[2] + 60) {
            ++count.red;
        }
    }
    return count;
}

}  // namespace

TEST(ContentPixels, SoldiersShowTheColourOfTheirSide) {
    ZEL_REQUIRE_DISPLAY();
    const testsupport::ScopedTempDir root("soldier-pixels");
    ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", root.Path(), {}});
    // The names opened below, such as "Preferences.ini" and "L1.lev", are relative, so the built
    // folder has to be the current one from here on.
    const testsupport::InFolder in(root.Path());

    GLTestWindow gl("soldier pixels", kWidth, kHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();
    renderer.OwnPrefs().Load("Preferences.ini");
    const Preferences& prefs = renderer.OwnPrefs();

    const std::string name = "L1.lev";
    InputFile file(name);
    Level level(file, nullptr, name);
    level.LoadTextures(renderer);
    level.ComputeLighting(renderer);
    Room* start = level.GetStartRoom();
    ASSERT_NE(start, nullptr);
    const Matrix camera = start->GetZelRoom()->GetCamera()->GetMatrix();
    const BBox& bounds = *start->GetZelRoom()->GetBounds();

    // The soldier stands 12 units ahead of the camera, on the floor, facing it.
    const Vertex3 facing = camera.GetZAxis() * -1.0f;
    // The camera looks along its negative Z axis. Only x and y of this point survive, as z is
    // replaced by the room's lowest height: a camera at (0, 0, 5) facing (0, 1, 0) gives (0, 12,
    // floor).
    Vertex3 spot = camera.GetTranslation() + facing * 12.0f;
    spot.z = bounds.min.z;
    Matrix placement;
    placement.RotationZ(Character::HeadingTowards(facing * -1.0f));
    placement.SetTranslation(spot);

    Game game;
    // Draws the room from the same camera each time, and a null troop gives the bare room. The
    // soldier is thus the intended difference between two pictures. The flush has to come before
    // the read, so that the drawing is complete in the picture.
    const auto draw = [&](TroopDesc* troop) {
        renderer.SetViewport(BBox2(Vertex2(0, 0), Vertex2(1, 1)));
        renderer.Clear();
        renderer.SetCamera(camera);
        renderer.SetFocal(static_cast<float>(prefs.Double(kPrefFocal)));
        renderer.SetNearFar(static_cast<float>(prefs.Double(kPrefNear)),
                            static_cast<float>(prefs.Double(kPrefFar)));
        start->Draw(renderer, camera, BBox2(Vertex2(-1, -1), Vertex2(1, 1)), 0);
        if (troop != nullptr) {
            renderer.SetFrameTime(5000);
            troop->DrawAnim(renderer, placement, 0, TroopAnimCode("SHNS"), 0);
        }
        renderer.Flush();
        return renderer.ReadPixels(0, 0, 0, 0);
    };
    // An ASSERT cannot be used in a lambda that returns a value, so a failed lookup or a
    // description of another type is recorded and returned as null. The ASSERT after both calls
    // then stops the test.
    const auto troop = [&](const char* description) {
        auto* desc = dynamic_cast<TroopDesc*>(game.Assets().GetDescription(description));
        EXPECT_NE(desc, nullptr) << description;
        if (desc != nullptr) {
            ZelRoom* model = desc->GetRoom(1).model;
            model->LoadTextures(renderer);
            model->ComputeLighting(renderer);
        }
        return desc;
    };
    TroopDesc* blue = troop("Trooper.rof");
    TroopDesc* red = troop("Raider.rof");
    ASSERT_TRUE(blue != nullptr && red != nullptr);

    const std::unique_ptr<Image> empty = draw(nullptr);
    const std::unique_ptr<Image> ours = draw(blue);
    const std::unique_ptr<Image> theirs = draw(red);
    ASSERT_TRUE(empty && ours && theirs);
    // Setting this variable keeps both pictures for a look by eye. The folder it names must
    // already exist, since an ofstream creates no folders.
    if (const char* keep = std::getenv("ZEL_CONTENT_PICTURES")) {
        std::ofstream out50(fs::path(keep) / "soldier50.tga", std::ios::binary);
        WriteTga(out50, *ours);
        std::ofstream out100(fs::path(keep) / "soldier100.tga", std::ios::binary);
        WriteTga(out100, *theirs);
    }
    const Count a = Compare(*empty, *ours);
    const Count b = Compare(*empty, *theirs);
    // A soldier covers a good part of the picture, mostly in its uniform's colour.
    EXPECT_GT(a.changed, 300);
    EXPECT_GT(b.changed, 300);
    // More than half of the covered pixels must be blue, and a single clearly red one fails the
    // next check. With 301 changed pixels the integer half is 150, so at least 151 must be blue.
    EXPECT_GT(a.blue, a.changed / 2);
    EXPECT_EQ(a.red, 0);
    EXPECT_GT(b.red, b.changed / 2);
    EXPECT_EQ(b.blue, 0);
}
