#pragma once
// A game in a scratch working directory with a troop description written for the test, a way to
// place registered characters, to run the game-time queue, and a capture of every message the
// game sends to the AI library.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "actors/Character.h"
#include "actors/TroopDesc.h"
#include "core/CAIMessage.h"
#include "core/GameRandom.h"
#include "frame/Game.h"
#include "link/AIHost.h"
#include "stream/Event.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

namespace charfix {

// A troop with a weapon whose fire animation is shorter than 2 ms (the description has no
// models, so every animation lasts 0 ms) and a laser of its own.
inline const char* kTroopText =
    "[Info]\nType=Troop\n[Weapons]\n1=testgun.rof\n[Bullets]\n1=testbolt.rof\n";
inline const char* kWeaponText = "[Info]\nType=Weapon\n[Stats]\nNumModes=1\nNumLaunchs=0\n";
inline const char* kLaserText = "[Info]\nType=Laser\n[Stats]\nSpeed=0.5\n";

}  // namespace charfix

class CharacterFixture : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini", "[AI]\nDLL=no_ai_here.so\n");
        roomfix::WriteTextFile("testgun.rof", charfix::kWeaponText);
        roomfix::WriteTextFile("testbolt.rof", charfix::kLaserText);
        game_ = std::make_unique<Game>();
        game_->Prefs().SetDouble(kPrefFloorAngle, 30.0);
        game_->Prefs().SetDouble(kPrefDrag, 0.004);
        game_->Prefs().SetDouble(kPrefLowMoraleMul, 0.2);
        game_->Prefs().SetDouble(kPrefHighMoraleMul, 3.0);
        game_->Prefs().SetFlag(kPrefNoDamage, false);
        game_->GetAIHost()->SetMessageSink(
            [this](std::unique_ptr<CAIMessage> message) { sent_.push_back(std::move(message)); });
        troop_ = LoadTroop("testtroop.rof", charfix::kTroopText);
        GameRandom::Reset();
    }

    TroopDesc* LoadTroop(const std::string& name, const std::string& text) {
        roomfix::WriteTextFile(name, text);
        auto* troop = dynamic_cast<TroopDesc*>(game_->Assets().GetDescription(name));
        EXPECT_NE(troop, nullptr) << name;
        return troop;
    }

    // A registered character of the troop standing at the point at time 0.
    Character* Spawn(const Vertex3& at, TroopDesc* troop = nullptr) {
        Location4D location;
        location.SetPosition(at, 0);
        location.SetRoomID(1);
        auto made =
            std::make_unique<Character>(troop != nullptr ? troop : troop_, location, nullptr, 0, 0);
        Character* character = made.get();
        game_->Objects().AddObject(nullptr, std::move(made));
        character->GetLocation().owner = character;
        return character;
    }

    // Takes every queued game-time event out, in due order; the caller owns them.
    std::vector<std::unique_ptr<Event>> DrainQueue() {
        return testsupport::TakeGameTimeEvents(*game_, INT_MAX);
    }

    // The drained events of type T.
    template <class T>
    std::vector<T*> EventsOf(const std::vector<std::unique_ptr<Event>>& events) {
        std::vector<T*> found;
        for (const auto& event : events) {
            if (auto* typed = dynamic_cast<T*>(event.get()))
                found.push_back(typed);
        }
        return found;
    }
    // The events must outlive the pointers.
    template <class T>
    std::vector<T*> EventsOf(std::vector<std::unique_ptr<Event>>&& events) = delete;

    // Executes the event at its due time (as the frame loop does), then frees it.
    void Run(std::unique_ptr<Event> event, int32_t dueTime) {
        event->SetOwner(game_.get());
        event->SetDueTime(dueTime);
        game_->Clock().SetFrameTime(dueTime);
        event->Execute();
    }

    // The messages of kind T sent so far.
    template <class T>
    std::vector<const T*> Sent() const {
        std::vector<const T*> found;
        for (const auto& message : sent_) {
            if (const auto* typed = dynamic_cast<const T*>(message.get()))
                found.push_back(typed);
        }
        return found;
    }

    Game& game() { return *game_; }

    testsupport::ScopedWorkDir dir_{"characters"};
    std::vector<std::unique_ptr<CAIMessage>> sent_;
    std::unique_ptr<Game> game_;
    TroopDesc* troop_ = nullptr;
};
