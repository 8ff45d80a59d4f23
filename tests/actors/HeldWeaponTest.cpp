// The held weapon's state machine: firing with and without a firing animation, repeat while
// the trigger is held, delayed launches, mode wrap, no-op lifts and lowers, and animation ends
// that a later change superseded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "actors/WorldObject.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "stream/Event.h"
#include "tests/actors/ViewTestModels.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

namespace {

// F1 and D1 last 300 ms; mode 1 fires launches 1 (at once) and 2 (100 ms later); modes 2 and 3
// fire launch 3 and have no firing animation.
const char* kGun =
    "[Info]\nType=Weapon\n"
    "[Stats]\nNumRooms=1\nNumAnims=2\nNumModes=3\nNumLaunchs=3\n"
    "[Room1]\nRoom=gun.zel\n"
    "[1]\nRoom=1\nFirstFrame=0\nLastFrame=1\nType=F1\n"
    "[2]\nRoom=1\nFirstFrame=0\nLastFrame=1\nType=D1\n"
    "[Mode1]\nLaunch=1\nNumLaunchs=2\n[Mode2]\nLaunch=3\nNumLaunchs=1\n"
    "[Mode3]\nLaunch=3\nNumLaunchs=1\n"
    "[Launch1]\nBullet=bolt.rof\n[Launch2]\nBullet=bolt.rof\nTime=100\n"
    "[Launch3]\nBullet=bolt.rof\n";

const char* kBolt = "[Info]\nType=Laser\n[Stats]\nSpeed=0.5\nLifeTime=2000\nImpact=None\n";

struct Added {
    int32_t at;
    int32_t removal;
    bool operator==(const Added&) const = default;
};

class HeldWeaponTest : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n");
        roomfix::WriteBlockFile("box.zel", *roomfix::BoxRoom({}));
        viewfix::WriteModel("gun.zel", 300, nullptr);
        roomfix::WriteTextFile("gun.rof", kGun);
        roomfix::WriteTextFile("plain.rof", "[Info]\nType=Weapon\n");
        roomfix::WriteTextFile("bolt.rof", kBolt);
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("box.zel");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->GameTimeQueue().Clear();
        Location4D at;
        at.SetRoomID(1);
        owner_ = new WorldObject(game_->Assets().GetDescription("bolt.rof"), at, 0, 0);
    }

    void TearDown() override {
        game_->GameTimeQueue().Clear();
        delete owner_;
    }

    std::unique_ptr<HeldWeapon> Make(const std::string& file) {
        auto* desc = dynamic_cast<WeaponDesc*>(game_->Assets().GetDescription(file));
        EXPECT_NE(desc, nullptr);
        return std::make_unique<HeldWeapon>(desc, owner_, 0);
    }

    // Runs the game-time events due before `until`, each at its own due time; bolts that would
    // enter the world are noted (time and removal time) instead. Not the frame loop's drain
    // (testsupport::RunGameTimeUntil): that one adds the bolts, and a launch's addition runs in
    // the same frame as the launch, so nothing could note it before it enters the world.
    void RunUntil(int32_t until) {
        testsupport::DrainGameTimeEvents(*game_, until, [this](std::unique_ptr<Event> event) {
            if (auto* add = dynamic_cast<AddObjectEvent*>(event.get()))
                added_.push_back({add->GetDueTime(), add->GetRemovalTime()});
            else
                testsupport::RunAtDueTime(*game_, *event);
            return true;
        });
    }

    std::vector<int32_t> AddTimes() const {
        std::vector<int32_t> times;
        for (const Added& a : added_)
            times.push_back(a.at);
        return times;
    }

    testsupport::ScopedWorkDir dir_{"held-weapon"};
    std::unique_ptr<Game> game_;
    WorldObject* owner_ = nullptr;
    std::vector<Added> added_;
};

TEST_F(HeldWeaponTest, StartsReadyInModeOne) {
    auto weapon = Make("gun.rof");
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
    EXPECT_EQ(weapon->GetMode(), 1);
    EXPECT_EQ(weapon->GetAnimCode(), 0x310);
    EXPECT_FALSE(weapon->IsTriggerHeld());
}

TEST_F(HeldWeaponTest, HeldTriggerRepeatsEveryFiringAnimationWithDelayedLaunches) {
    auto weapon = Make("gun.rof");
    weapon->PullTrigger(1000);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kFiring);
    EXPECT_EQ(weapon->GetAnimCode(), 0x410);
    RunUntil(1950);
    EXPECT_EQ(AddTimes(), (std::vector<int32_t>{1000, 1100, 1300, 1400, 1600, 1700, 1900}));
    EXPECT_EQ(added_.front(), (Added{1000, 3000}));

    weapon->ReleaseTrigger(1950);
    RunUntil(3000);
    // The launch posted at 1900 still leaves at 2000; the animation then ends in ready.
    EXPECT_EQ(AddTimes().back(), 2000);
    EXPECT_EQ(added_.size(), 8u);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
}

TEST_F(HeldWeaponTest, AKilledOwnerFiresNothingMoreThoughHisTriggerIsHeld) {
    roomfix::WriteTextFile("man.rof", "[Info]\nType=Troop\nWidth=4\nHeight=7\n");
    auto* man = dynamic_cast<TroopDesc*>(game_->Assets().GetDescription("man.rof"));
    ASSERT_NE(man, nullptr);
    // Killed between the two launches of a shot, or between two shots of the held trigger.
    const struct {
        int32_t killedAt;
        std::vector<int32_t> launched;
    } cases[] = {{1050, {1000}}, {1250, {1000, 1100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedAt);
        game_->GameTimeQueue().Clear();
        added_.clear();
        Location4D at;
        at.SetRoomID(1);
        Character owner(man, at, nullptr, 0, 0);
        auto* gun = dynamic_cast<WeaponDesc*>(game_->Assets().GetDescription("gun.rof"));
        ASSERT_NE(gun, nullptr);
        auto weapon = std::make_unique<HeldWeapon>(gun, &owner, 0);
        weapon->PullTrigger(1000);
        RunUntil(c.killedAt);
        owner.SetHealthCode(CharacterState::kDying, c.killedAt);
        RunUntil(4000);
        owner.SetHealthCode(CharacterState::kDead, 4000);
        weapon->PullTrigger(5000);
        RunUntil(8000);
        EXPECT_EQ(AddTimes(), c.launched);
        EXPECT_FALSE(weapon->IsTriggerHeld());
        EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
        weapon.reset();
        game_->GameTimeQueue().Clear();
    }
}

TEST_F(HeldWeaponTest, WithoutFiringAnimationOnePressFiresOnce) {
    auto weapon = Make("gun.rof");
    weapon->ModeUp(0);  // mode 2: no "F2" animation
    ASSERT_EQ(weapon->GetMode(), 2);
    weapon->PullTrigger(1000);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
    EXPECT_TRUE(weapon->IsTriggerHeld());
    RunUntil(5000);
    EXPECT_EQ(AddTimes(), (std::vector<int32_t>{1000}));
    weapon->PullTrigger(5000);
    RunUntil(6000);
    EXPECT_EQ(AddTimes(), (std::vector<int32_t>{1000, 5000}));
}

TEST_F(HeldWeaponTest, ModesWrapAtBothEnds) {
    struct Case {
        const char* file;
        int upsFirst;  // ModeUp presses before the checked press
        bool up;
        int expected;
    };
    const Case cases[] = {
        {"gun.rof", 2, true, 1},     // last of 3 modes -> 1
        {"gun.rof", 0, false, 3},    // mode 1 down -> 3
        {"plain.rof", 0, true, 1},   // no modes: up gives 1
        {"plain.rof", 0, false, 0},  // no modes: down gives 0
    };
    for (const Case& c : cases) {
        auto weapon = Make(c.file);
        for (int i = 0; i < c.upsFirst; ++i)
            weapon->ModeUp(10);
        if (c.up)
            weapon->ModeUp(20);
        else
            weapon->ModeDown(20);
        EXPECT_EQ(weapon->GetMode(), c.expected) << c.file << " " << c.upsFirst << " " << c.up;
        EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
    }
}

TEST_F(HeldWeaponTest, LiftWhenReadyAndLowerWhenLoweredChangeNothing) {
    auto weapon = Make("plain.rof");
    weapon->Lift(100);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
    EXPECT_EQ(weapon->GetAnimChangeTime(), 0);

    weapon->Lower(200);  // no lowering animation: lowered at once
    ASSERT_EQ(weapon->GetState(), HeldWeapon::kLowered);
    EXPECT_EQ(weapon->GetAnimChangeTime(), 200);
    weapon->Lower(300);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kLowered);
    EXPECT_EQ(weapon->GetAnimChangeTime(), 200);
    EXPECT_TRUE(game_->GameTimeQueue().Empty());

    weapon->Lift(400);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kReady);
}

TEST_F(HeldWeaponTest, SupersededAnimationEndDoesNothing) {
    auto weapon = Make("gun.rof");
    weapon->PullTrigger(1000);  // firing ends at 1300
    weapon->ReleaseTrigger(1000);
    weapon->Lower(1100);  // lowering ends at 1400
    ASSERT_EQ(weapon->GetState(), HeldWeapon::kLowering);
    RunUntil(1350);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kLowering);
    RunUntil(1450);
    EXPECT_EQ(weapon->GetState(), HeldWeapon::kLowered);
}

TEST_F(HeldWeaponTest, EventsOfADeletedWeaponDoNothing) {
    auto weapon = Make("gun.rof");
    weapon->PullTrigger(1000);
    weapon.reset();
    RunUntil(2000);
    EXPECT_EQ(AddTimes(), (std::vector<int32_t>{1000}));
}

TEST_F(HeldWeaponTest, KeysFromAnyThreadReachThePlayersWeaponOnTheGameThread) {
    auto* desc = dynamic_cast<WeaponDesc*>(game_->Assets().GetDescription("plain.rof"));
    ASSERT_NE(desc, nullptr);
    game_->View().SetFirstPersonWeapon(std::make_unique<HeldWeapon>(desc, owner_, 0));
    PostWeaponInput(*game_, WeaponInput::kLower);
    EXPECT_EQ(game_->View().GetFirstPersonWeapon()->GetState(), HeldWeapon::kReady);
    game_->Clock().SetFrameTime(500);
    testsupport::RunRealTimeUntil(*game_, INT32_MAX);
    EXPECT_EQ(game_->View().GetFirstPersonWeapon()->GetState(), HeldWeapon::kLowered);
    EXPECT_EQ(game_->View().GetFirstPersonWeapon()->GetAnimChangeTime(), 500);
    game_->View().SetFirstPersonWeapon(nullptr);
}

}  // namespace
