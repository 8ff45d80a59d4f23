// The character functions of the HUD bindings on a game with a player and three teammates.
#include <gtest/gtest.h>

#include "tests/actors/CharacterTestFixture.h"
#include "tests/support/ScopedWorkDir.h"
#include "tests/ui/HudTestSupport.h"
#include "ui/DisplayManager.h"
#include "ui/HudBindings.h"
#include "ui/HudContext.h"

namespace {

// Adds characters of one team and squad to the shared character fixture, with the health, morale
// and name that the HUD functions read.
class HudCharacterBindings : public CharacterFixture {
protected:
    // A character of team 1, squad 2 with the given health and morale.
    Character* Troop(const std::string& name, float health, float morale) {
        Character* troop = Spawn(Vertex3(0, 0, 0));
        CharacterState& state = troop->GetState();
        state.SetTeam(1);
        state.SetSquad(2);
        state.SetHealth(health, 0);
        state.SetMorale(morale);
        state.SetName(name);
        return troop;
    }

    testsupport::ScopedWorkDir dir_{"hud_characters"};
};

}  // namespace

TEST_F(HudCharacterBindings, CharacterNIsThePlayerOrItsNthTeammate) {
    // The numbers lie at the limits of the bands: 20.5 is just above red, 20 is still red, and
    // 40.5 is just above yellow. Three has no health but high morale, to show that dead wins.
    Character* player = Troop("Lead", 20.5f, 70);
    game_->Objects().SetPlayer(player);
    Troop("One", 20, 19);
    // It is spawned between One and Two, so counting it as a teammate would shift Two from number
    // 2 to 3 and fail the name check below.
    Spawn(Vertex3(0, 0, 0))->GetState().SetTeam(7);  // another team is nobody's teammate
    Troop("Two", 40.5f, 45);
    Troop("Three", 0, 90);
    DisplayManager display(game_.get(), "", "", std::make_unique<hudtest::FakeRasteriser>());
    const HudBindings& b = display.GetBindings();
    HudContext context;
    context.game = game_.get();
    context.display = &display;
    const Vertex4 own(0.25f, 0.5f, 0.75f, 1.0f);

    // Number 0 is the player; teammates count from 1 in the order they were spawned here.
    EXPECT_EQ(b.FindTextFunc("sTroopName")(context, 0), "Lead");
    EXPECT_EQ(b.FindTextFunc("sTroopName")(context, 2), "Two");
    EXPECT_FLOAT_EQ(b.FindValueFunc("vHealth")(context, 1), 20.0f);
    // The component compared is one that tells the colours apart: green is 0 in red, 1 in yellow
    // and 0.5 in own, while blue is 0 in both status colours and 0.75 in own.
    EXPECT_EQ(b.FindColorFunc("cHealthStatus")(context, own, 1).y, 0.0f) << "red at 20";
    EXPECT_EQ(b.FindColorFunc("cHealthStatus")(context, own, 0).y, 1.0f) << "yellow above 20";
    EXPECT_EQ(b.FindColorFunc("cHealthStatus")(context, own, 2).z, own.z) << "own above 40";
    EXPECT_EQ(b.FindTextFunc("sMoraleWord")(context, 1), "broken");
    EXPECT_EQ(b.FindTextFunc("sMoraleWord")(context, 2), "ok");
    EXPECT_EQ(b.FindTextFunc("sMoraleWord")(context, 3), "dead");
    // 20.5 is rounded up.
    EXPECT_EQ(b.FindTextFunc("sHealth")(context, 0), "21");

    // Beyond the three teammates: nobody.
    EXPECT_EQ(b.FindValueFunc("Health")(context, 4), 0.0f);
    EXPECT_EQ(b.FindColorFunc("cMorale")(context, own, 4).x, own.x);
    EXPECT_EQ(b.FindTextFunc("sMoraleWord")(context, 4), "");
    EXPECT_EQ(b.FindTextFunc("sTroopName")(context, 4), "");
}
