/*
 * Fills the key table at construction: each row of the built-in action list becomes a handler
 * bound to the scan code from the key file, or to its default. Handlers take one of two routes.
 * Key actions are called straight from the key event, while game actions are wrapped in an event
 * and posted on the real-time queue with the game time read at the press. Typed words are then
 * registered by the same two routes. Queued events hold a bare pointer to the controller, so it
 * must outlive them.
 */
#include "frame/InputController.h"

#include <memory>

#include "core/InputFile.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "platform/Clock.h"

namespace {

using IC = InputController;

// The actions of [Assign] in the order they are read, with their built-in defaults.
constexpr IC::Binding kBindings[] = {
    {"PushToTalk", 57, &IC::PushToTalk, nullptr},
    {"Trigger", 29, nullptr, &IC::Trigger, true},
    {"Display2D", 15, &IC::ToggleDisplay2D, nullptr},
    {"Forward", 72, &IC::MoveForward, nullptr},
    {"Backward", 80, &IC::MoveBackward, nullptr},
    {"TurnLeft", 75, &IC::TurnLeft, nullptr},
    {"TurnRight", 77, &IC::TurnRight, nullptr},
    {"StrafeLeft", 79, &IC::StrafeLeft, nullptr},
    {"StrafeRight", 81, &IC::StrafeRight, nullptr},
    {"TimePlus", 78, &IC::TimePlus, nullptr},
    {"TimeMinus", 74, &IC::TimeMinus, nullptr},
    {"LiftWeapon", 13, nullptr, &IC::LiftWeapon},
    {"DropWeapon", 12, nullptr, &IC::DropWeapon},
    {"NextMode", 27, nullptr, &IC::NextWeaponMode},
    {"PrevMode", 26, nullptr, &IC::PrevWeaponMode},
    {"Reload", 43, nullptr, &IC::ReloadWeapon},
    {"LookUp", 30, &IC::LookUp, nullptr},
    {"LookDown", 32, &IC::LookDown, nullptr},
    {"EditNode", 49, nullptr, &IC::EditNode},
    {"RallyTroop", 19, nullptr, &IC::RallyTroop},
    {"ToggleStance", 31, nullptr, &IC::ToggleStance},
    {"Jump", 44, &IC::Jump, nullptr},
    {"ScreenShot", 62, &IC::ScreenShot, nullptr},
    {"Location", 64, nullptr, &IC::ShowLocation},
    {"NextMouseMode", 66, &IC::NextMouseMode, nullptr},
    {"NextView", 67, nullptr, &IC::NextView},
    {"HurtMe", 68, nullptr, &IC::HurtMe},
    {"StartRecord", 87, &IC::StartRecord, nullptr},
    {"EndRecord", 88, &IC::EndRecord, nullptr},
};

}  // namespace

const InputController::Binding* InputController::Bindings(int& count) {
    count = static_cast<int>(std::size(kBindings));
    return kBindings;
}

InputController::InputController(Game& game, const std::string& keysFile) : game_(game) {
    std::unique_ptr<fwini> ini;
    try {
        // A ZelError from either step leaves ini null, since it is assigned last. The parsed file
        // is needed only until the bindings are read, because the bound handlers keep no reference
        // to it.
        InputFile file(keysFile, std::ios_base::in, InputFile::kMaxTextBytes);
        ini = std::make_unique<fwini>(file);
    } catch (const ZelError&) {
        // No key file: every action keeps its built-in key.
    }
    ReadBindings(ini.get());
    RegisterTypedCommands();
}

InputController::~InputController() = default;

void InputController::ReadBindings(const fwini* ini) {
    for (const Binding& binding : kBindings) {
        // Each row sets just one of the two pointers, so a null keyAction means a game action. The
        // pointer's type picks the Bind overload.
        if (binding.keyAction != nullptr) {
            Bind(ini, binding.action, binding.defaultScanCode, binding.keyAction);
        } else {
            Bind(ini, binding.action, binding.defaultScanCode, binding.gameAction,
                 binding.gameActionOnRelease);
        }
    }
}

void InputController::Bind(const fwini* ini, const char* action, int defaultScanCode,
                           KeyAction handler) {
    // Without an entry in the file, Forward gets 72 here. Two actions given the same code are both
    // bound, and one press then runs both.
    const int scanCode =
        ini != nullptr ? ini->GetInt("Assign", action, defaultScanCode) : defaultScanCode;
    Bind(scanCode, [this, handler](int32_t keyCode, GameWindow* window, bool pressed) {
        (this->*handler)(keyCode, window, pressed);
    });
}

void InputController::Bind(const fwini* ini, const char* action, int defaultScanCode,
                           GameAction handler, bool onRelease) {
    const int scanCode =
        ini != nullptr ? ini->GetInt("Assign", action, defaultScanCode) : defaultScanCode;
    Bind(scanCode,
         [this, handler, onRelease](int32_t /*keyCode*/, GameWindow* window, bool pressed) {
             // Trigger asks for releases, so its key posts true and then false; the Reload key
             // posts only the press.
             if (pressed || onRelease)
                 Defer(handler, window, pressed);
         });
}

void InputController::RegisterTypedCommands() {
    auto now = [this](KeyAction action) {
        return [this, action](int32_t keyCode, GameWindow* window, bool pressed) {
            (this->*action)(keyCode, window, pressed);
        };
    };
    auto deferred = [this](GameAction action) {
        return [this, action](int32_t /*keyCode*/, GameWindow* window, bool pressed) {
            Defer(action, window, pressed);
        };
    };
    // The words are in capitals because the typed-character table yields no lower-case letters, so
    // a word containing one could not match.
    BindTypedCommand("QUIT", now(&InputController::QuitCommand));
    BindTypedCommand("RR", now(&InputController::StartRecord));
    BindTypedCommand("PLAY", now(&InputController::PlayCommand));
    BindTypedCommand("SAVENODE", deferred(&InputController::SaveNodeCommand));
    BindTypedCommand("SHOWSTATS", deferred(&InputController::ShowStatsCommand));
}

void InputController::Defer(GameAction action, GameWindow* window, bool pressed) {
    // The game time is read now and not when the event runs, so a wait in the queue does not shift
    // the action. The queue itself goes by real time, hence the two clocks.
    const int32_t gameTime =
        window != nullptr ? window->GetGameTime() : game_.Clock().GetFrameTime();
    game_.RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()),
                               MakeEvent<InputActionEvent>(this, action, pressed, gameTime));
}
