#pragma once
// A loaded three-room level (box rooms 200 x 200 x 100 centred on the origin, room 1's +x wall
// holding the portal to room 2) with soldier descriptions, a roster and the AI's messages
// captured by the AI host's sink, for the level-start, visibility and AI-link tests. The game
// time is driven by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "actors/Character.h"
#include "actors/ObjectEvents.h"
#include "actors/TroopDesc.h"
#include "core/CAIMessage.h"
#include "core/CharacterState.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "stream/Event.h"
#include "tests/actors/ProjectileTestWorld.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

namespace lsfix {

struct Options {
    // The sink stands in for a bound AI library.
    bool bindLibrary = true;
    bool viewAlways = false;
    // Writes "Roster1.ini" with the default player and two soldiers.
    bool roster = true;
};

inline const char* const kRoster =
    "[Dana Kessler]\nAccuracy=70\nHealth=100\nType=Soldier.rof\n"
    "[Hawk]\nAccuracy=65\nShields=40\nType=Soldier.rof\n"
    "[Gunner]\nAccuracy=60\nType=Armed.rof\n";

class LevelStartWorld {
public:
    explicit LevelStartWorld(const std::string& tag, Options options = {})
        : dir_("levelstart-" + tag) {
        projfix::WriteLevelFiles();
        roomfix::WriteTextFile("ARMED.ROF",
                               "[Info]\nType=Troop\nWidth=4\nHeight=7\n[Weapons]\n1=Gun.rof\n"
                               "[Stats]\nNumRooms=1\nNumAnims=0\n[Room1]\nRoom=model.zel\n");
        roomfix::WriteTextFile("GUN.ROF",
                               "[Info]\nType=Weapon\n[Stats]\nNumRooms=1\nNumAnims=0\n"
                               "NumModes=1\nNumLaunchs=1\n[Room1]\nRoom=model.zel\n"
                               "[Launch1]\nBullet=Bolt.rof\n");
        if (options.roster)
            roomfix::WriteTextFile("Roster1.ini", kRoster);
        roomfix::WriteTextFile("Preferences.ini",
                               std::string("[AI]\nDLL=no_ai_here.so\n[Misc]\nViewAlways=") +
                                   (options.viewAlways ? "1" : "0") + "\n");
        game_ = std::make_unique<Game>();
        if (options.bindLibrary) {
            game_->GetAIHost()->SetMessageSink([this](std::unique_ptr<CAIMessage> message) {
                sent.push_back(std::move(message));
            });
        }
        game_->Loader().SetLevelFileName("test.lev");
        loaded_ = game_->Loader().LoadLevel() == 1;
    }

    ~LevelStartWorld() {
        game_->GameTimeQueue().Clear();
        game_->RealTimeQueue().Clear();
        game_->GetAIHost()->SetMessageSink({});
    }

    bool Loaded() const { return loaded_; }
    Game& game() { return *game_; }
    Level& level() { return *game_->GetLevel(); }
    Room& room(int n) { return *level().GetRoom(n); }

    // Runs game time up to `until` in frames of one millisecond.
    void RunUntil(int32_t until) { testsupport::RunGameTimeUntil(*game_, until); }

    // Takes every queued game-time event out of the queue (the caller owns them), in time order.
    std::vector<std::unique_ptr<Event>> TakeQueued() {
        return testsupport::TakeGameTimeEvents(*game_);
    }

    // A soldier of the team standing at the point of room n, added to the game at time t.
    Character& AddSoldier(int n, const Vertex3& point, int32_t team, int32_t t = 0,
                          const std::string& descName = "Soldier.rof") {
        CharacterState state;
        state.SetTeam(team);
        auto* desc = static_cast<TroopDesc*>(game_->Assets().GetDescription(descName));
        Location4D location;
        location.SetRoomID(n);
        location.SetPosition(point, t);
        auto made = std::make_unique<Character>(desc, location, &state, t, 0);
        Character* soldier = made.get();
        game_->GameTimeQueue().Post(
            t, MakeEvent<AddObjectEvent>(std::move(made), &room(n), 0, level().GetSerial()));
        RunUntil(t + 1);
        return *soldier;
    }

    // The captured messages of kind T, in order of sending.
    template <class T>
    std::vector<const T*> Sent() const {
        std::vector<const T*> found;
        for (const auto& message : sent) {
            if (message->GetType() == T::kKind)
                found.push_back(static_cast<const T*>(message.get()));
        }
        return found;
    }

    std::vector<std::unique_ptr<CAIMessage>> sent;

private:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};
    testsupport::ScopedWorkDir dir_;
    std::unique_ptr<Game> game_;
    bool loaded_ = false;
};

}  // namespace lsfix
