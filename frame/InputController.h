#pragma once
// The game's key table: reads the key of every action from "GameKeys.ini" [Assign] (built-in
// defaults for a missing file or key), binds the action handlers and registers the typed
// commands.
//
// Handlers run on the main thread. Those that only post events (motion, screenshot, recorder,
// mouse mode) or touch values that are safe across threads (the atomic preferences, the HUD
// message lines, the window) act at once. Those that touch the world, the held weapon or the
// display's state post an InputActionEvent on the real-time queue instead, which runs the
// action on the game thread with the game time of the key press.
#include <cstdint>
#include <string>

#include "frame/KeyTable.h"
#include "stream/Event.h"

class Game;
class GameWindow;
class HeldWeapon;
class fwini;

class InputController : public KeyTable {
public:
    // A handler that runs on the main thread, from the key event.
    using KeyAction = void (InputController::*)(int32_t keyCode, GameWindow* window, bool pressed);
    // A handler that runs on the game thread, at the game time of the key event.
    using GameAction = void (InputController::*)(bool pressed, int32_t gameTime);

    // One action of [Assign]: its key, its default scan code and its handler (one of the two).
    // Key actions see presses and releases; game actions are posted for presses, and also for
    // releases when they ask for them.
    struct Binding {
        const char* action;
        int defaultScanCode;
        KeyAction keyAction;
        GameAction gameAction;
        bool gameActionOnRelease = false;
    };

    // Reads the bindings from the named file in the working directory.
    explicit InputController(Game& game, const std::string& keysFile = "GameKeys.ini");
    ~InputController() override;

    // Reads [Assign] <action> as an integer with the default (the default alone without a
    // file) and binds that scan code to the handler.
    void Bind(const fwini* ini, const char* action, int defaultScanCode, KeyAction handler);
    void Bind(const fwini* ini, const char* action, int defaultScanCode, GameAction handler,
              bool onRelease = false);
    using KeyTable::Bind;

    // Every action of [Assign] in reading order, with its default.
    static const Binding* Bindings(int& count);

    Game& GetGame() const { return game_; }

    // --- Actions (public so that the deferred event can run them) ----------------------------

    // Main thread.
    void PushToTalk(int32_t keyCode, GameWindow* window, bool pressed);
    void ToggleDisplay2D(int32_t keyCode, GameWindow* window, bool pressed);
    void TimePlus(int32_t keyCode, GameWindow* window, bool pressed);
    void TimeMinus(int32_t keyCode, GameWindow* window, bool pressed);
    void MoveForward(int32_t keyCode, GameWindow* window, bool pressed);
    void MoveBackward(int32_t keyCode, GameWindow* window, bool pressed);
    void TurnLeft(int32_t keyCode, GameWindow* window, bool pressed);
    void TurnRight(int32_t keyCode, GameWindow* window, bool pressed);
    void StrafeLeft(int32_t keyCode, GameWindow* window, bool pressed);
    void StrafeRight(int32_t keyCode, GameWindow* window, bool pressed);
    void LookUp(int32_t keyCode, GameWindow* window, bool pressed);
    void LookDown(int32_t keyCode, GameWindow* window, bool pressed);
    void Jump(int32_t keyCode, GameWindow* window, bool pressed);
    void ScreenShot(int32_t keyCode, GameWindow* window, bool pressed);
    void NextMouseMode(int32_t keyCode, GameWindow* window, bool pressed);
    void StartRecord(int32_t keyCode, GameWindow* window, bool pressed);
    void EndRecord(int32_t keyCode, GameWindow* window, bool pressed);
    void QuitCommand(int32_t keyCode, GameWindow* window, bool pressed);
    void PlayCommand(int32_t keyCode, GameWindow* window, bool pressed);

    // Game thread.
    void Trigger(bool pressed, int32_t gameTime);
    void LiftWeapon(bool pressed, int32_t gameTime);
    void DropWeapon(bool pressed, int32_t gameTime);
    void NextWeaponMode(bool pressed, int32_t gameTime);
    void PrevWeaponMode(bool pressed, int32_t gameTime);
    void ReloadWeapon(bool pressed, int32_t gameTime);
    void EditNode(bool pressed, int32_t gameTime);
    void RallyTroop(bool pressed, int32_t gameTime);
    void ToggleStance(bool pressed, int32_t gameTime);
    void ShowLocation(bool pressed, int32_t gameTime);
    void NextView(bool pressed, int32_t gameTime);
    void HurtMe(bool pressed, int32_t gameTime);
    void SaveNodeCommand(bool pressed, int32_t gameTime);
    void ShowStatsCommand(bool pressed, int32_t gameTime);

protected:
    // A HUD message in the line's own colour for the MessageTime preference.
    virtual void ShowMessage(const std::string& text);

private:
    void ReadBindings(const fwini* ini);
    void RegisterTypedCommands();
    // Posts a MotionInputEvent on the real-time queue now.
    void PostMotion(int32_t motionCode, bool pressed);
    // Posts a RecordCommandEvent on the real-time queue now.
    void PostRecordCommand(int32_t command);
    // Posts the action to run on the game thread at the game time of now.
    void Defer(GameAction action, GameWindow* window, bool pressed);
    void ChangeTimeScale(double step);
    // The player's first-person weapon when the player is a troop; otherwise shows the text.
    HeldWeapon* PlayerWeapon(const char* missingText);

    Game& game_;
};

// An input action carried from the main thread to the game thread (never recorded).
class InputActionEvent : public Event {
public:
    InputActionEvent(InputController* controller, InputController::GameAction action, bool pressed,
                     int32_t gameTime)
        : controller_(controller), action_(action), pressed_(pressed), gameTime_(gameTime) {}

    void Execute() override { (controller_->*action_)(pressed_, gameTime_); }

    InputController::GameAction GetAction() const { return action_; }
    bool GetPressed() const { return pressed_; }
    int32_t GetGameTime() const { return gameTime_; }

private:
    InputController* controller_;
    InputController::GameAction action_;
    bool pressed_;
    int32_t gameTime_;
};
