// The action handlers bound by InputController.
#include <sstream>

#include "core/Vertex4.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/InputController.h"
#include "frame/MousePointer.h"
#include "frame/RecordCommandEvent.h"
#include "platform/Clock.h"
#include "ui/DisplayManager.h"

namespace {

int32_t RealTimeNow() {
    return static_cast<int32_t>(platform::NowMs());
}

}  // namespace

void InputController::ShowMessage(const std::string& text) {
    game_.ShowMessage(text, Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
}

// --- Main thread -----------------------------------------------------------------------------

void InputController::PushToTalk(int32_t /*keyCode*/, GameWindow* /*window*/, bool /*pressed*/) {
    // The microphone belongs to the speech recogniser, which this build does not have yet:
    // without one the key does nothing.
}

void InputController::ToggleDisplay2D(int32_t /*keyCode*/, GameWindow* /*window*/, bool pressed) {
    if (pressed)
        game_.Prefs().SetFlag(kPrefDisplay2D, !game_.GetPrefFlag(kPrefDisplay2D));
}

void InputController::ChangeTimeScale(double step) {
    game_.SetPrefDouble(kPrefTimeScale, game_.GetPrefDouble(kPrefTimeScale) + step);
    std::ostringstream text;
    text << "TimeScale: " << game_.GetPrefDouble(kPrefTimeScale);
    ShowMessage(text.str());
}

void InputController::TimePlus(int32_t /*keyCode*/, GameWindow* /*window*/, bool pressed) {
    if (pressed)
        ChangeTimeScale(0.1);
}

void InputController::TimeMinus(int32_t /*keyCode*/, GameWindow* /*window*/, bool pressed) {
    if (pressed)
        ChangeTimeScale(-0.1);
}

void InputController::PostMotion(int32_t /*motionCode*/, bool /*pressed*/) {}

void InputController::MoveForward(int32_t, GameWindow*, bool pressed) {
    PostMotion(1, pressed);
}
void InputController::MoveBackward(int32_t, GameWindow*, bool pressed) {
    PostMotion(2, pressed);
}
void InputController::TurnRight(int32_t, GameWindow*, bool pressed) {
    PostMotion(3, pressed);
}
void InputController::TurnLeft(int32_t, GameWindow*, bool pressed) {
    PostMotion(4, pressed);
}
void InputController::LookUp(int32_t, GameWindow*, bool pressed) {
    PostMotion(5, pressed);
}
void InputController::LookDown(int32_t, GameWindow*, bool pressed) {
    PostMotion(6, pressed);
}
void InputController::Jump(int32_t, GameWindow*, bool pressed) {
    PostMotion(8, pressed);
}
void InputController::StrafeLeft(int32_t, GameWindow*, bool pressed) {
    PostMotion(9, pressed);
}
void InputController::StrafeRight(int32_t, GameWindow*, bool pressed) {
    PostMotion(10, pressed);
}

void InputController::ScreenShot(int32_t /*keyCode*/, GameWindow* /*window*/, bool /*pressed*/) {}

void InputController::NextMouseMode(int32_t /*keyCode*/, GameWindow* window, bool pressed) {
    if (!pressed || window == nullptr)
        return;
    if (MousePointer* pointer = window->GetMousePointer())
        pointer->NextMode();
}

void InputController::PostRecordCommand(int32_t command) {
    game_.RealTimeQueue().Post(RealTimeNow(), MakeEvent<RecordCommandEvent>(command));
}

// Bound to press and release alike: a release after a recording started saves it and starts
// another one.
void InputController::StartRecord(int32_t /*keyCode*/, GameWindow* /*window*/, bool /*pressed*/) {
    PostRecordCommand(RecordCommandEvent::kStart);
}

void InputController::EndRecord(int32_t /*keyCode*/, GameWindow* /*window*/, bool /*pressed*/) {
    PostRecordCommand(RecordCommandEvent::kStop);
}

void InputController::QuitCommand(int32_t /*keyCode*/, GameWindow* window, bool /*pressed*/) {
    if (window != nullptr)
        window->Destroy();
}

void InputController::PlayCommand(int32_t /*keyCode*/, GameWindow* /*window*/, bool /*pressed*/) {
    PostRecordCommand(RecordCommandEvent::kPlay);
}

// --- Game thread -----------------------------------------------------------------------------

HeldWeapon* InputController::PlayerWeapon(const char* /*missingText*/) {
    return nullptr;
}

void InputController::Trigger(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::LiftWeapon(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::DropWeapon(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::NextWeaponMode(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::PrevWeaponMode(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::ReloadWeapon(bool /*pressed*/, int32_t /*gameTime*/) {}

void InputController::EditNode(bool /*pressed*/, int32_t /*gameTime*/) {
    // The nav-node editor works on the nav nets of the rooms, which this build does not have
    // yet: the key is bound and does nothing.
}

void InputController::RallyTroop(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::ToggleStance(bool /*pressed*/, int32_t /*gameTime*/) {}
void InputController::ShowLocation(bool /*pressed*/, int32_t /*gameTime*/) {}

void InputController::NextView(bool pressed, int32_t /*gameTime*/) {
    if (pressed)
        game_.NextTroop();
}

void InputController::HurtMe(bool /*pressed*/, int32_t /*gameTime*/) {}

void InputController::SaveNodeCommand(bool /*pressed*/, int32_t /*gameTime*/) {
    // Saving needs the nav net of the player's room, which this build does not have yet.
}

void InputController::ShowStatsCommand(bool /*pressed*/, int32_t /*gameTime*/) {
    if (DisplayManager* display = game_.GetDisplayManager())
        display->ToggleShowStats();
}
