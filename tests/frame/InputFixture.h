#pragma once
// A game with a fake window and an input controller read from a GameKeys.ini text (or none),
// working in a folder of this process. Keys are pressed as the window passes them on; the
// real-time queue is drained into the events the handlers posted.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/InputController.h"
#include "stream/Event.h"
#include "tests/support/FakeWindow.h"
#include "tests/support/GameTimeRunner.h"
#include "tests/support/ScopedTempDir.h"

// Keeps the HUD messages it is asked to show.
class RecordingInputController : public InputController {
public:
    using InputController::InputController;
    std::vector<std::string> messages;

protected:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

class InputFixture {
public:
    // keysText: the content of GameKeys.ini; none means no file.
    explicit InputFixture(const std::optional<std::string>& keysText = std::nullopt) {
        const std::string keysFile = (folder_ / "GameKeys.ini").string();
        if (keysText) {
            std::ofstream(keysFile) << *keysText;
        }
        game = std::make_unique<Game>();
        game->Threads().Init("none.lev", [this](const platform::WindowParams&,
                                                platform::WindowError&, std::string&) {
            auto made = std::make_unique<FakeWindow>(640, 480);
            fake = made.get();
            return made;
        });
        window = game->Threads().GetWindow();
        input = std::make_unique<RecordingInputController>(*game, keysFile);
    }
    ~InputFixture() {
        game->RealTimeQueue().Clear();
        game->GameTimeQueue().Clear();
        input.reset();
        game.reset();
    }

    void Press(int32_t keyCode) { input->KeyDown(keyCode, window); }
    void Release(int32_t keyCode) { input->KeyUp(keyCode, window); }
    void Tap(int32_t keyCode) {
        Press(keyCode);
        Release(keyCode);
    }

    // Every event posted on the real-time queue so far, in due-time order.
    std::vector<std::unique_ptr<Event>> TakeRealTimeEvents() {
        return testsupport::TakeRealTimeEvents(*game);
    }
    // The posted events of one class.
    template <class T>
    std::vector<std::unique_ptr<T>> TakeRealTimeEventsOf() {
        std::vector<std::unique_ptr<T>> kept;
        for (auto& event : TakeRealTimeEvents()) {
            if (auto* wanted = dynamic_cast<T*>(event.get())) {
                event.release();
                kept.emplace_back(wanted);
            }
        }
        return kept;
    }
    // The game-thread actions posted so far.
    std::vector<InputController::GameAction> TakeDeferredActions() {
        std::vector<InputController::GameAction> actions;
        for (auto& event : TakeRealTimeEventsOf<InputActionEvent>())
            actions.push_back(event->GetAction());
        return actions;
    }
    // Runs the game-thread actions posted so far; the other events stay queued.
    void RunDeferredActions() {
        std::vector<std::unique_ptr<Event>> others;
        for (auto& event : TakeRealTimeEvents()) {
            if (dynamic_cast<InputActionEvent*>(event.get()) != nullptr) {
                event->Execute();
            } else {
                others.push_back(std::move(event));
            }
        }
        for (auto& event : others) {
            const int32_t due = event->GetDueTime();
            game->RealTimeQueue().Post(due, std::move(event));
        }
    }

    std::unique_ptr<Game> game;
    GameWindow* window = nullptr;
    FakeWindow* fake = nullptr;
    std::unique_ptr<RecordingInputController> input;

private:
    testsupport::ScopedTempDir folder_{"input"};
};
