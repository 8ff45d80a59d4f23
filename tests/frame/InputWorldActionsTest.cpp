// The input actions that act on the player and the world, on a loaded three-room level with the
// default player in room 1.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "actors/CharacterActions.h"
#include "actors/HeldWeapon.h"
#include "actors/WeaponDesc.h"
#include "frame/InputController.h"
#include "tests/actors/LevelStartWorld.h"
#include "tests/frame/InputFixture.h"

namespace {

// Calls the input actions directly with chosen game times, instead of through keys, and checks the
// player, the first-person weapon, the HUD messages and the events queued in the world. SetUp runs
// the level to time 1 before it looks up the player, so the times passed to the actions come after
// that.
class InputWorldActions : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use player
        // without checking it.
        ASSERT_TRUE(world.Loaded());
        world.RunUntil(1);
        player = dynamic_cast<Character*>(world.game().Objects().GetPlayer());
        ASSERT_NE(player, nullptr);
        // The missing key file leaves the default keys in place, which does not matter to tests
        // that call the actions themselves.
        input = std::make_unique<RecordingInputController>(world.game(), "no-such-keys.ini");
    }
    void TearDown() override {
        input.reset();
        // The weapon was built with pointers to the player and to a description from the world, so
        // it is removed while both still exist.
        world.game().View().SetFirstPersonWeapon(nullptr);
    }

    // The player's position at time t, shifted.
    Vertex3 NearPlayer(float dx, float dy, int32_t t = 1) {
        // The default time of 1 is the time SetUp ran the level to. Only x and y are shifted, so
        // the place stays at the player's height.
        const Vertex3 at = player->GetLocation().GetPositionAt(t);
        return Vertex3(at.x + dx, at.y + dy, at.z);
    }
    Character& SoldierWithMorale(int room, const Vertex3& at, float morale) {
        Character& soldier = world.AddSoldier(room, at, 1, 1);
        soldier.GetState().SetMorale(morale);
        return soldier;
    }
    // The returned pointers belong to the events passed in, so that vector has to outlive them.
    std::vector<RallyEvent*> Rallies(std::vector<std::unique_ptr<Event>>& events) {
        std::vector<RallyEvent*> rallies;
        for (auto& event : events) {
            if (auto* rally = dynamic_cast<RallyEvent*>(event.get()))
                rallies.push_back(rally);
        }
        return rallies;
    }

    lsfix::LevelStartWorld world{"input", {.bindLibrary = false}};
    Character* player = nullptr;
    std::unique_ptr<RecordingInputController> input;
};

TEST_F(InputWorldActions, HurtMeTakesTenFromTheShieldsAndWrapsBelowZeroTo100) {
    const struct {
        float before;
        // The step is 10. Exactly 0 is kept (10 - 10), while a result below it becomes 100: 5 - 10
        // = -5 gives 100, not 95.
        float after;
    } cases[] = {{50.0f, 40.0f}, {10.0f, 0.0f}, {5.0f, 100.0f}, {0.0f, 100.0f}};
    for (const auto& c : cases) {
        player->GetState().SetShields(c.before);
        input->HurtMe(true, 10);
        EXPECT_FLOAT_EQ(player->GetState().GetShields(), c.after) << c.before;
    }
}

TEST_F(InputWorldActions, ToggleStanceCyclesStandProneKneelAndLeavesFlying) {
    CharacterState& state = player->GetState();
    state.SetHealth(100.0f, 0);
    ASSERT_EQ(state.GetStance(), CharacterState::kStand);
    const int32_t expected[] = {CharacterState::kProne, CharacterState::kKneel,
                                CharacterState::kStand};
    int32_t t = 10;
    for (int32_t posture : expected) {
        // The time advances before each call, giving 20, 30 and 40, so the stance changes at
        // increasing times, all before the switch to flying at 100.
        input->ToggleStance(true, t += 10);
        EXPECT_EQ(state.GetStance(), posture);
    }
    ASSERT_TRUE(player->SetPosture(CharacterState::kFly, 100));
    input->ToggleStance(true, 110);
    EXPECT_EQ(state.GetStance(), CharacterState::kFly);
}

TEST_F(InputWorldActions, RallyPostsForTheNearestLowMoraleTroopOfThePlayersRoom) {
    SoldierWithMorale(1, NearPlayer(3.0f, 0.0f), 25.0f);  // nearest, but not low enough
    const Character& near = SoldierWithMorale(1, NearPlayer(10.0f, 0.0f), 19.0f);
    // This soldier has the lowest morale in the room but stands 30 away against 10, which shows
    // that distance decides among those low enough.
    SoldierWithMorale(1, NearPlayer(-30.0f, 0.0f), 5.0f);
    SoldierWithMorale(2, Vertex3(0.0f, 0.0f, 0.0f), 5.0f);  // another room
    // Throws away what adding the soldiers may have queued, so the next take holds only what the
    // rally posts.
    world.TakeQueued();

    input->RallyTroop(true, 50);
    auto events = world.TakeQueued();
    auto rallies = Rallies(events);
    ASSERT_EQ(rallies.size(), 1u);
    EXPECT_EQ(rallies[0]->GetRallyingId(), player->GetId());
    EXPECT_EQ(rallies[0]->GetRalliedId(), near.GetId());
    // The event falls due at the game time handed to the action, without a delay.
    EXPECT_EQ(rallies[0]->GetDueTime(), 50);
}

TEST_F(InputWorldActions, RallyWithoutALowMoraleTroopPostsNothing) {
    // The boundary case: morale 20 is not low enough, while 19 is in the test above.
    SoldierWithMorale(1, NearPlayer(10.0f, 0.0f), 20.0f);
    world.TakeQueued();
    input->RallyTroop(true, 50);
    auto events = world.TakeQueued();
    EXPECT_TRUE(Rallies(events).empty());
}

TEST_F(InputWorldActions, LocationSaysTheViewPositionRoomIdAndRoomName) {
    input->ShowLocation(true, 20);
    ASSERT_EQ(input->messages.size(), 1u);
    // The text is built with the same stream output for the position, taken at the time given to
    // the action, so the test does not fix the number format.
    std::ostringstream expected;
    expected << "Loc: " << world.game().View().GetViewLocation()->GetPositionAt(20) << " ID: 1 "
             << world.room(1).GetName();
    EXPECT_EQ(input->messages[0], expected.str());
}

TEST_F(InputWorldActions, WeaponKeysWithoutAWeaponSayNoGun) {
    // Clears any weapon the view may already hold, so the actions find none.
    world.game().View().SetFirstPersonWeapon(nullptr);
    input->Trigger(true, 10);
    // The release adds no message, which is why four calls leave three.
    input->Trigger(false, 20);
    input->LiftWeapon(true, 30);
    input->ReloadWeapon(true, 40);
    EXPECT_EQ(input->messages, (std::vector<std::string>{"Bang! No gun.", "No gun.", "No gun."}));
}

TEST_F(InputWorldActions, WeaponKeysDriveThePlayersFirstPersonWeapon) {
    auto* desc = dynamic_cast<WeaponDesc*>(world.game().Assets().GetDescription("Gun.rof"));
    ASSERT_NE(desc, nullptr);
    auto made = std::make_unique<HeldWeapon>(desc, player, 0);
    // The raw pointer is taken before the move, because the view owns the weapon afterwards.
    HeldWeapon* weapon = made.get();
    world.game().View().SetFirstPersonWeapon(std::move(made));

    input->DropWeapon(true, 10);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kLowered) << "no lowering animation";
    // Lifting only shows something after the drop: the weapon has to go from kLowered back to
    // kReady.
    input->LiftWeapon(true, 20);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
    input->Trigger(true, 30);
    EXPECT_TRUE(weapon->IsTriggerHeld());
    input->Trigger(false, 40);
    EXPECT_FALSE(weapon->IsTriggerHeld());
    // With a single mode, stepping to the next one comes back to mode 1.
    input->NextWeaponMode(true, 50);
    EXPECT_EQ(weapon->GetMode(), 1) << "one mode only";
    EXPECT_TRUE(input->messages.empty());
}

TEST_F(InputWorldActions, ADeadPlayersKeysMoveTurnArmAndHurtNothing) {
    auto* desc = dynamic_cast<WeaponDesc*>(world.game().Assets().GetDescription("Gun.rof"));
    ASSERT_NE(desc, nullptr);
    auto made = std::make_unique<HeldWeapon>(desc, player, 0);
    HeldWeapon* weapon = made.get();
    world.game().View().SetFirstPersonWeapon(std::move(made));
    // A troop that a living player would rally, in the same room and with morale below 20, so an
    // empty queue shows that the player's health stopped it.
    SoldierWithMorale(1, NearPlayer(10.0f, 0.0f), 5.0f);
    CharacterState& state = player->GetState();
    // Shields of 50 would drop to 40 if HurtMe still worked.
    state.SetShields(50.0f);
    const int32_t stance = state.GetStance();
    for (const int32_t code : {CharacterState::kDying, CharacterState::kDead}) {
        SCOPED_TRACE(code);
        player->SetHealthCode(code, 20);
        // Events queued by the change of health code are removed first, so the check for an empty
        // queue concerns the keys alone.
        world.TakeQueued();

        input->Trigger(true, 30);
        EXPECT_FALSE(weapon->IsTriggerHeld());
        EXPECT_NE(weapon->GetState(), HeldWeapon::kFiring);
        input->Trigger(false, 35);
        input->ReloadWeapon(true, 40);
        EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
        input->ToggleStance(true, 50);
        EXPECT_EQ(state.GetStance(), stance);
        input->HurtMe(true, 60);
        EXPECT_FLOAT_EQ(state.GetShields(), 50.0f);
        input->RallyTroop(true, 70);
        EXPECT_TRUE(world.TakeQueued().empty()) << "no shot, no rally";
        EXPECT_TRUE(input->messages.empty()) << "silently: a dead man has his gun";
    }
}

}  // namespace
