#pragma once
// A game with a one-room level loaded in a scratch working directory, for the tests of the
// events that act on world objects. Messages to the AI library are collected, not sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "actors/WorldObject.h"
#include "core/CAIMessage.h"
#include "core/Location4D.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "stream/Event.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/RoomFixtures.h"
#include "tests/support/ScopedEnv.h"

class EventWorld : public testing::Test {
protected:
    const testsupport::ScopedEnv noDialogs_{{"ZEL_NO_DIALOGS", "1"}};

    void SetUp() override {
        roomfix::WriteTextFile("Preferences.ini",
                               "[AI]\nDLL=no_ai_here.so\n[Physics]\nDrag=0.004\n"
                               "[Mouse]\nMouseSpeed=-2.0\n");
        roomfix::WriteBlockFile("single.zel", *roomfix::BoxRoom({}));
        game_ = std::make_unique<Game>();
        game_->Loader().SetLevelFileName("single.zel");
        ASSERT_EQ(game_->Loader().LoadLevel(), 1);
        game_->RealTimeQueue().Clear();  // the start of play
        game_->GetAIHost()->SetMessageSink(
            [this](std::unique_ptr<CAIMessage> message) { sent_.push_back(std::move(message)); });
    }

    Room* RoomOne() const { return game_->GetLevel()->GetRoom(1); }

    // A plain world object in room 1, not registered yet.
    static std::unique_ptr<WorldObject> NewObject(int32_t targetId = 0) {
        Location4D location;
        location.SetRoomID(1);
        location.SetPosition(Vertex3(10.0f, 20.0f, 0.0f), 0);
        return std::make_unique<WorldObject>(nullptr, location, 0, targetId);
    }

    // Executes the event at the due time as the frame loop would, then frees it.
    void Run(std::unique_ptr<Event> event, int32_t due) {
        event->SetOwner(game_.get());
        event->SetDueTime(due);
        event->Execute();
    }

    testsupport::ScopedWorkDir dir_{"events"};
    std::unique_ptr<Game> game_;
    std::vector<std::unique_ptr<CAIMessage>> sent_;
};
