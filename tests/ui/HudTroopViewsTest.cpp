// Views of the world on the HUD that follow troops: the squad view of "TargetView.hud" under
// the NextView key, the cycled troop once troops have gone, and the player's weapon seen from
// eyes that lie in no room.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "frame/InputController.h"
#include "level/Level.h"
#include "tests/actors/ViewTestModels.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedWorkDir.h"
#include "tests/ui/HudTestSupport.h"
#include "ui/DisplayManager.h"
#include "ui/HudContext.h"
#include "ui/HudElement.h"

namespace {

namespace fs = std::filesystem;
using hudtest::WriteFile;

// Also keeps where each 3D view was drawn from.
class ViewRenderer : public hudtest::HudRenderer {
public:
    std::vector<Vertex3> cameras;

    void SetCamera(const Matrix& placement) override {
        cameras.push_back(placement.GetTranslation());
        HudRenderer::SetCamera(placement);
    }
    int CountCalls(const char* name) const {
        int n = 0;
        for (const Call& call : calls)
            n += call.op == name;
        return n;
    }
};

// A game in a one-room level (room 1) with a display manager; troops are added by the test.
class TroopViews : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        WriteFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n[Graphics]\nDisplay2D=1\n");
        roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom({}));
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("single.zel");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->RealTimeQueue().Clear();
        WriteFile("troop.rof", "[Info]\nType=Troop\n");
        troopDesc_ = dynamic_cast<TroopDesc*>(game_->Assets().GetDescription("troop.rof"));
        ASSERT_NE(troopDesc_, nullptr);
        display_ = std::make_unique<DisplayManager>(game_.get(), "", "",
                                                    std::make_unique<hudtest::FakeRasteriser>());
    }
    void TearDown() override {
        game_->View().SetFirstPersonWeapon(nullptr);
        game_->RealTimeQueue().Clear();
        game_->GameTimeQueue().Clear();
    }

    // A character standing at x in the room (or in no room of the level).
    Character* AddTroop(float x, int32_t roomId = 1) {
        Location4D location;
        location.SetRoomID(roomId);
        location.SetPosition(Vertex3(x, 0.0f, 0.0f), 0);
        auto troop = std::make_unique<Character>(troopDesc_, location, nullptr, 0, 0);
        Character* added = troop.get();
        added->GetLocation().owner = added;
        game_->Objects().AddObject(game_->GetLevel()->GetRoom(roomId), std::move(troop));
        return added;
    }

    // Draws the screen once; the x of each view drawn (none when the window showed nothing).
    std::vector<float> ViewsOf(HudElement& screen) {
        renderer_.cameras.clear();
        renderer_.drawn.clear();
        screen.Draw(renderer_, Vertex2(0, 0));
        std::vector<float> xs;
        for (const Vertex3& at : renderer_.cameras)
            xs.push_back(at.x);
        EXPECT_EQ(static_cast<std::size_t>(renderer_.CountDrawn("Viewport")), xs.size());
        return xs;
    }

    testsupport::ScopedWorkDir dir_{"hud_troop_views"};
    std::unique_ptr<Game> game_;
    TroopDesc* troopDesc_ = nullptr;
    std::unique_ptr<DisplayManager> display_;
    ViewRenderer renderer_;
};

}  // namespace

TEST_F(TroopViews, NextViewMovesTheSquadWindowToTheNextTroopAndPastTheEndShowsNone) {
    // The launcher copies the chosen view screen over "UnitView.hud", whose root it names.
    fs::copy_file(fs::path(ZEL_SOURCE_DIR) / "data" / "files" / "TargetView.hud", "UnitView.hud");
    HudElement* screen = display_->SetMainScreen("UnitView.hud");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(ViewsOf(*screen).empty()) << "no troops: the window shows nothing";

    AddTroop(10.0f);
    Character* second = AddTroop(20.0f);
    Character* third = AddTroop(30.0f);
    InputController input(*game_, "NoKeys.ini");
    // The window follows the cycled troop; NextView steps on and wraps to the first.
    for (float expected : {10.0f, 20.0f, 30.0f, 10.0f, 20.0f, 30.0f}) {
        const std::vector<float> views = ViewsOf(*screen);
        ASSERT_EQ(views.size(), 1u) << expected;
        EXPECT_NEAR(views[0], expected, 1e-3f);
        input.NextView(true, 0);
        input.NextView(false, 0);  // the release does not step again
    }
    input.NextView(true, 0);
    input.NextView(true, 0);  // the third troop again
    ASSERT_EQ(game_->Objects().GetCycledTroopIndex(), 2);

    // The cycled troop and the one before it leave: the index lies past the end of the list.
    game_->Objects().RemoveObject(third->GetId());
    game_->Objects().RemoveObject(second->GetId());
    EXPECT_TRUE(ViewsOf(*screen).empty());
    EXPECT_EQ(renderer_.CountDrawn("Polygon") + renderer_.CountDrawn("LineStrip") +
                  renderer_.CountDrawn("Bitmap"),
              2)
        << "the frame and the caption are still drawn";
    input.NextView(true, 0);
    const std::vector<float> back = ViewsOf(*screen);
    ASSERT_EQ(back.size(), 1u) << "NextView wraps to the first troop";
    EXPECT_NEAR(back[0], 10.0f, 1e-3f);
}

TEST_F(TroopViews, SomebodyElseIsNobodyPastTheEndOfTheTroopList) {
    const HudBindings::LocationFunc somebodyElse =
        display_->GetBindings().FindLocationFunc("lSomebodyElse");
    HudContext context;
    context.game = game_.get();
    context.display = display_.get();
    std::vector<Character*> troops;
    for (float x : {10.0f, 20.0f, 30.0f, 40.0f})
        troops.push_back(AddTroop(x));
    for (int i = 0; i < 3; ++i)
        game_->Objects().NextTroop();
    std::optional<ViewCamera> view = somebodyElse(context, nullptr, 0);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->GetFollowedId(), troops[3]->GetId());

    // Index 3 over lists of three, two and no troops; a troop added after brings it back.
    for (Character* gone : {troops[0], troops[1], troops[2], troops[3]}) {
        game_->Objects().RemoveObject(gone->GetId());
        EXPECT_EQ(game_->Objects().GetCycledTroopIndex(), 3);
        EXPECT_FALSE(somebodyElse(context, nullptr, 0).has_value());
    }
    for (float x : {1.0f, 2.0f, 3.0f})
        AddTroop(x);
    EXPECT_FALSE(somebodyElse(context, nullptr, 0).has_value()) << "three troops: 3 is past";
    Character* fourth = AddTroop(4.0f);
    view = somebodyElse(context, nullptr, 0);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->GetFollowedId(), fourth->GetId());
}

TEST_F(TroopViews, EyesInNoRoomSeeThePlayersWeaponWithoutLights) {
    viewfix::WriteModel("gun.zel", 300, nullptr);
    WriteFile("gun.rof",
              "[Info]\nType=Weapon\n[Stats]\nNumRooms=1\nNumAnims=1\nNumModes=1\n"
              "[Room1]\nRoom=gun.zel\n[1]\nRoom=1\nFirstFrame=0\nLastFrame=1\nType=Q1\n");
    WriteFile("Eyes.hud",
              "[Eyes]\nType=ViewWindow\nX2=0.5\nY2=0.5\nLocationFunc=lPlayer\nDrawWeapon=1\n");
    auto* desc = dynamic_cast<WeaponDesc*>(game_->Assets().GetDescription("gun.rof"));
    ASSERT_NE(desc, nullptr);

    // Room 1 has lights; room 7 is no room of the level.
    for (int32_t roomId : {1, 7}) {
        SCOPED_TRACE(roomId);
        Character* player = AddTroop(50.0f, roomId);
        game_->Objects().SetPlayer(player);
        game_->View().SetViewLocation(&player->GetLocation());
        game_->View().SetFirstPersonWeapon(std::make_unique<HeldWeapon>(desc, player, 0));
        ASSERT_NE(desc->FindAnim(game_->View().GetFirstPersonWeapon()->GetAnimCode()), nullptr)
            << "the ready weapon has a model to draw";

        // The full-window eye view (no 2D display) and a HUD view window from the player.
        game_->Prefs().SetFlag(kPrefDisplay2D, false);
        renderer_.calls.clear();
        display_->DrawFrame(renderer_);
        EXPECT_EQ(renderer_.CountCalls("ClearDepth"), 1) << "the weapon over the eye view";
        game_->Prefs().SetFlag(kPrefDisplay2D, true);
        HudElement* window = display_->SetMainScreen("Eyes.hud");
        ASSERT_NE(window, nullptr);
        renderer_.calls.clear();
        renderer_.drawn.clear();
        window->Draw(renderer_, Vertex2(0, 0));
        EXPECT_EQ(renderer_.CountDrawn("Viewport"), 1);
        EXPECT_EQ(renderer_.CountCalls("ClearDepth"), 1) << "the weapon in the window";

        game_->View().SetViewLocation(nullptr);
        game_->View().SetFirstPersonWeapon(nullptr);
        game_->Objects().RemoveObject(player->GetId());
    }
}
