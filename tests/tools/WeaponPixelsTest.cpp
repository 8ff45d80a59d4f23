// The weapons a player can carry, as the first-person view draws them with the OpenGL renderer
// on a real window: each description has its model, ready and (for the weapons that shoot)
// firing animations, and the weapon shows in the lower right of the view, moved by its recoil.
// Needs a display (the unit tests run on a virtual one); without one it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "actors/WeaponDesc.h"
#include "core/BBox2.h"
#include "frame/Game.h"
#include "render/GLRenderer.h"
#include "render/Image.h"
#include "render/TgaFile.h"
#include "tests/support/DisplayRequired.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"
#include "tools/contentbuilder/WeaponModel.h"
#include "world/AnimationCode.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWeaponWidth = 160;
constexpr int kWeaponHeight = 120;

// Pixels that are not the clear colour, in the lower right quarter and elsewhere; and pixels
// that differ between two pictures.
struct Coverage {
    int lowerRight = 0;
    int elsewhere = 0;
};

Coverage CoverageOf(const Image& picture) {
    Coverage coverage;
    const uint8_t* p = picture.Pixels().Data();
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                continue;
            }
            // Row 0 is the top.
            if (x >= picture.Width() / 2 && y >= picture.Height() / 2) {
                ++coverage.lowerRight;
            } else {
                ++coverage.elsewhere;
            }
        }
    }
    return coverage;
}

int Differences(const Image& a, const Image& b) {
    int changed = 0;
    const uint8_t* p = a.Pixels().Data();
    const uint8_t* q = b.Pixels().Data();
    for (int i = 0; i < a.Width() * a.Height(); ++i, p += 4, q += 4) {
        changed += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
    }
    return changed;
}

}  // namespace

TEST(ContentPixels, EveryWeaponIsHeldInTheLowerRightOfTheViewAndKicksWhenItFires) {
    ZEL_REQUIRE_DISPLAY();
    const testsupport::ScopedTempDir root("weapon-pixels");
    ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", root.Path(), {}});
    const testsupport::InFolder in(root.Path());

    GLTestWindow gl("weapon pixels", kWeaponWidth, kWeaponHeight);
    ASSERT_NE(gl.Renderer(), nullptr) << gl.Error();
    GLRenderer& renderer = *gl.Renderer();
    renderer.OwnPrefs().Load("Preferences.ini");

    Game game;
    const int ready = WeaponAnimCode("Q1");
    const int firing = WeaponAnimCode("F1");
    // The weapon drawn as the view draws the player's: from its model's camera, with its own
    // focal value and clip distances, over a cleared picture; `time` into the animation.
    const auto draw = [&](WeaponDesc& weapon, int code, int time) {
        renderer.SetViewport(BBox2(Vertex2(0, 0), Vertex2(1, 1)));
        renderer.Clear();
        renderer.SetCamera(weapon.GetRoom(1).model->GetCamera()->GetMatrix());
        weapon.ApplyView(renderer);
        renderer.ClearDepth();
        renderer.SetFrameTime(time);
        weapon.DrawAnim(renderer, Matrix(), 0, code, 0);
        renderer.Flush();
        return renderer.ReadPixels(0, 0, 0, 0);
    };
    for (const WeaponModel::Weapon& each : WeaponModel::Weapons()) {
        SCOPED_TRACE(each.description);
        auto* weapon = dynamic_cast<WeaponDesc*>(game.Assets().GetDescription(each.description));
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(weapon->GetRoomCount(), 1);
        ZelRoom* model = weapon->GetRoom(1).model;
        ASSERT_NE(model, nullptr);
        model->LoadTextures(renderer);
        model->ComputeLighting(renderer);
        ASSERT_NE(weapon->FindAnim(ready), nullptr);
        EXPECT_EQ(weapon->GetModeCount(), each.shoots ? 1 : 0);
        if (each.shoots) {
            ASSERT_NE(weapon->FindAnim(firing), nullptr);
            // Held down, the trigger fires again at the end of each firing animation.
            EXPECT_EQ(weapon->GetAnimLength(firing),
                      (WeaponModel::kFireLast - WeaponModel::kFireFirst) * WeaponModel::kFrameStep);
        } else {
            EXPECT_EQ(weapon->FindAnim(firing), nullptr);
        }

        const std::unique_ptr<Image> held = draw(*weapon, ready, 0);
        ASSERT_TRUE(held);
        if (const char* keep = std::getenv("ZEL_CONTENT_PICTURES")) {
            std::ofstream out(fs::path(keep) / (std::string(each.model) + ".tga"),
                              std::ios::binary);
            WriteTga(out, *held);
        }
        const Coverage coverage = CoverageOf(*held);
        // A weapon fills a good part of the lower right quarter, and reaches little beyond it.
        EXPECT_GT(coverage.lowerRight, kWeaponWidth * kWeaponHeight / 4 / 40);
        EXPECT_LT(coverage.elsewhere, coverage.lowerRight);
        if (each.shoots) {
            // Half way through the firing animation's second key frame: the kick.
            const std::unique_ptr<Image> kicked =
                draw(*weapon, firing, WeaponModel::kFrameStep * 3 / 2);
            ASSERT_TRUE(kicked);
            EXPECT_GT(Differences(*held, *kicked), 50);
        }
    }
}
