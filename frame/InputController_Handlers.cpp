// The action handlers bound by InputController.
#include <exception>
#include <mutex>
#include <sstream>

#include "actors/Character.h"
#include "actors/CharacterActions.h"
#include "actors/HeldWeapon.h"
#include "actors/Hud.h"
#include "actors/MotionEvents.h"
#include "actors/ObjectsIn.h"
#include "core/Location4D.h"
#include "core/Vertex4.h"
#include "frame/FrameEvents.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "frame/InputController.h"
#include "frame/MousePointer.h"
#include "frame/RecordCommandEvent.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "nav/NavNet.h"
#include "platform/Clock.h"
#include "sound/SpeechRecognizer.h"
#include "world/ZelRoom.h"

namespace {

// Troops below this morale can be rallied.
constexpr float kRallyMorale = 20.0f;

// Defer stamps its events from the same clock, so direct posts and deferred actions share one time
// base in the real-time queue.
int32_t RealTimeNow() {
    return static_cast<int32_t>(platform::NowMs());
}

// The player's character, when the player object is a troop.
Character* PlayerTroop(Game& game) {
    WorldObject* player = game.Objects().GetPlayer();
    if (player == nullptr || player->GetType() != Character::kType)
        return nullptr;
    return static_cast<Character*>(player);
}

// The room of the level with the location's room number, or null.
Room* RoomOf(Game& game, const Location4D& location) {
    Level* level = game.GetLevel();
    return level != nullptr ? level->GetRoom(location.GetRoomID()) : nullptr;
}

}  // namespace

void InputController::ShowMessage(const std::string& text) {
    game_.ShowMessage(text, Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
}

// --- Main thread -----------------------------------------------------------------------------

void InputController::PushToTalk(int32_t /*keyCode*/, GameWindow* window, bool pressed) {
    // Without a recogniser the key does nothing.
    if (window == nullptr)
        return;
    window->WithSpeechRecognizer([pressed](SpeechRecognizer& recognizer) {
        if (pressed)
            recognizer.MicOn();
        else
            recognizer.MicOff();
    });
}

void InputController::ToggleDisplay2D(int32_t /*keyCode*/, GameWindow* /*window*/, bool pressed) {
    // Only the press flips the flag; acting on the release too would undo it at once.
    if (pressed)
        game_.Prefs().SetFlag(kPrefDisplay2D, !game_.Prefs().Flag(kPrefDisplay2D));
}

void InputController::ChangeTimeScale(double step) {
    game_.Prefs().SetDouble(kPrefTimeScale, game_.Prefs().Double(kPrefTimeScale) + step);
    std::ostringstream text;
    // Read back after the write, so the message shows the value the preference now holds and not
    // the one asked for.
    text << "TimeScale: " << game_.Prefs().Double(kPrefTimeScale);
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

void InputController::PostMotion(int32_t motionCode, bool pressed) {
    // Press and release are both posted, so the receiver can tell when a motion ends. The code
    // names the motion and not the key, so rebinding a key leaves it unchanged.
    game_.RealTimeQueue().Post(RealTimeNow(), MakeEvent<MotionInputEvent>(motionCode, pressed));
}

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
    // The motion codes go from 6 to 8: none of these handlers posts 7.
    PostMotion(8, pressed);
}
void InputController::StrafeLeft(int32_t, GameWindow*, bool pressed) {
    PostMotion(9, pressed);
}
void InputController::StrafeRight(int32_t, GameWindow*, bool pressed) {
    PostMotion(10, pressed);
}

void InputController::ScreenShot(int32_t /*keyCode*/, GameWindow* /*window*/, bool pressed) {
    // KeyTable holds back auto-repeat, so one press posts one screenshot however long the key is
    // held.
    if (pressed)
        game_.RealTimeQueue().Post(RealTimeNow(), MakeEvent<ScreenshotEvent>());
}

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

HeldWeapon* InputController::PlayerWeapon(const char* missingText) {
    // Gives null in silence when the player is not a troop or is down. The text is shown only when
    // a troop that is not down has no first-person weapon, so callers must test the result in
    // either case.
    if (PlayerTroop(game_) == nullptr || PlayerIsDown(game_))
        return nullptr;
    HeldWeapon* weapon = game_.View().GetFirstPersonWeapon();
    if (weapon == nullptr && missingText != nullptr)
        ShowMessage(missingText);
    return weapon;
}

void InputController::Trigger(bool pressed, int32_t gameTime) {
    // A null text on release keeps the message from appearing a second time when the key comes up.
    HeldWeapon* weapon = PlayerWeapon(pressed ? "Bang! No gun." : nullptr);
    if (weapon == nullptr)
        return;
    if (pressed) {
        weapon->PullTrigger(gameTime);
    } else {
        weapon->ReleaseTrigger(gameTime);
    }
}

// Bound without releases, so this and the four weapon handlers after it run once per press and
// need not look at pressed.
void InputController::LiftWeapon(bool /*pressed*/, int32_t gameTime) {
    if (HeldWeapon* weapon = PlayerWeapon("No gun."))
        weapon->Lift(gameTime);
}

void InputController::DropWeapon(bool /*pressed*/, int32_t gameTime) {
    if (HeldWeapon* weapon = PlayerWeapon("No gun."))
        weapon->Lower(gameTime);
}

void InputController::NextWeaponMode(bool /*pressed*/, int32_t gameTime) {
    if (HeldWeapon* weapon = PlayerWeapon("No gun."))
        weapon->ModeUp(gameTime);
}

void InputController::PrevWeaponMode(bool /*pressed*/, int32_t gameTime) {
    if (HeldWeapon* weapon = PlayerWeapon("No gun."))
        weapon->ModeDown(gameTime);
}

void InputController::ReloadWeapon(bool /*pressed*/, int32_t gameTime) {
    if (HeldWeapon* weapon = PlayerWeapon("No gun."))
        weapon->Reload(gameTime);
}

// The nav-node editor: the modifier keys held choose what it does to the player's room's net.
void InputController::EditNode(bool /*pressed*/, int32_t gameTime) {
    // Fixed scan codes that the key file does not change. With the default keys, 32 is also
    // LookDown and 19 RallyTroop, so holding them runs those actions as well. They are tested when
    // the event runs on the game thread, so they must still be held then.
    constexpr int kAddKey = 25, kEraseKey = 32, kRebuildKey = 19, kShowKey = 20;
    WorldObject* player = game_.Objects().GetPlayer();
    // Each step passes null on: a missing player, level or room ends in null geometry, and then
    // only the show key has an effect.
    Room* room = player != nullptr ? RoomOf(game_, player->GetLocation()) : nullptr;
    ZelRoom* geometry = room != nullptr ? room->GetZelRoom() : nullptr;
    // Held to the end of the handler, so that finding, adding, erasing and rebuilding work on the
    // same state of the net.
    std::lock_guard<std::recursive_mutex> hold(game_.NavLock());
    if (geometry != nullptr) {
        NavNet& net = room->GetNavNet();
        const Vertex3 at = player->GetLocation().GetPositionAt(gameTime);
        if (IsKeyDown(kAddKey)) {
            const NavNode* nearest = net.FindNearestNode(at);
            // 0.015625 is 0.125 squared, compared with a squared distance to spare the root. A
            // node 0.1 away gives 0.01 and ends the whole handler, so the other held keys are not
            // looked at either; one 0.2 away gives 0.04 and a new node is added.
            if (nearest != nullptr && (nearest->GetPosition() - at).LengthSquared() < 0.015625f)
                return;
            NavNode* node =
                net.AddNode(at, net.Nodes().begin(), net.Nodes().end(), net.GetSpacing(),
                            NavNet::kCostWeight, NavNet::kValueWeight);
            geometry->AddMarker(node->GetPosition(), Vertex3(1, 1, 1), 2.0f, &room->Markers());
            // Draws the links of the new node, cyan for vertical ones and blue for the rest. A
            // link is shared by its two ends, so NextAt and OtherEnd must be told from which node
            // the walk is made.
            for (const NavLink* link = node->GetFirstLink(); link; link = link->NextAt(node)) {
                const Vertex3 colour = link->IsVertical() ? Vertex3(0, 1, 1) : Vertex3(0, 0, 1);
                geometry->AddLinkMarker(node->GetPosition(), link->OtherEnd(node)->GetPosition(),
                                        colour, 0.5f, &room->Markers());
            }
        }
        if (IsKeyDown(kEraseKey)) {
            NavNodeIter nearest = net.FindNearestNodeIter(at);
            if (nearest != net.Nodes().end()) {
                // Copied before the erase, because the black marker needs the place after the node
                // has left the net.
                const Vertex3 where = (*nearest)->GetPosition();
                net.EraseNode(nearest);
                if (AIHost* ai = game_.GetAIHost())
                    ai->NotifyNodesEdited();
                geometry->AddMarker(where, Vertex3(0, 0, 0), 2.5f, &room->Markers());
            }
        }
        if (IsKeyDown(kRebuildKey)) {
            const bool shown = game_.Prefs().Flag(kPrefShowNodes);
            // Readers of the preference see it off while the markers are rebuilt. The earlier
            // value is then put back, so this key does not change whether nodes are shown.
            game_.Prefs().SetFlag(kPrefShowNodes, false);
            net.RebuildMarkers();
            game_.Prefs().SetFlag(kPrefShowNodes, shown);
        }
    }
    // Stands outside the geometry test, so the preference can be toggled even without a room. When
    // turning it on, the markers are rebuilt first, so they are current once the flag is set.
    if (IsKeyDown(kShowKey)) {
        if (game_.Prefs().Flag(kPrefShowNodes)) {
            game_.Prefs().SetFlag(kPrefShowNodes, false);
        } else {
            if (room != nullptr)
                room->GetNavNet().RebuildMarkers();
            game_.Prefs().SetFlag(kPrefShowNodes, true);
        }
    }
}

// Rallies the nearest troop of the player's room whose morale is below 20, measured to the
// low corner of its box.
void InputController::RallyTroop(bool /*pressed*/, int32_t gameTime) {
    WorldObject* player = game_.Objects().GetPlayer();
    if (player == nullptr || PlayerIsDown(game_))
        return;
    Room* room = RoomOf(game_, player->GetLocation());
    if (room == nullptr)
        return;
    const Vertex3 from = player->GetLocation().GetPositionAt(gameTime);
    // A start value that the first candidate beats unless it is at least 1e8 away. The strict
    // comparison below keeps the first of two equally near troops.
    float bestDistance = 1e8f;
    WorldObject* candidate = nullptr;
    for (WorldObject* object : ObjectsIn(*room)) {
        if (object == player || object->GetType() != Character::kType)
            continue;
        if (static_cast<Character*>(object)->GetState().GetMorale() >= kRallyMorale)
            continue;
        const Vertex3 at = object->GetLocation().GetPositionAt(gameTime);
        const float halfWidth = object->GetWidth() / 2.0f;
        // For a troop of width 1 at (10, 20, 0) the corner is (9.5, 19.5, 0).
        const Vertex3 corner(at.x - halfWidth, at.y - halfWidth, at.z);
        const float distance = (corner - from).Length();
        if (distance < bestDistance) {
            bestDistance = distance;
            candidate = object;
        }
    }
    if (candidate != nullptr) {
        // Nothing is changed here: the event carries the two ids instead of pointers and goes on
        // the game-time queue at the time of the press.
        game_.GameTimeQueue().Post(gameTime,
                                   MakeEvent<RallyEvent>(player->GetId(), candidate->GetId()));
    }
}

// Stand -> prone -> kneel -> stand; other postures stay.
void InputController::ToggleStance(bool /*pressed*/, int32_t gameTime) {
    Character* troop = PlayerTroop(game_);
    if (troop == nullptr || troop->IsDown())
        return;
    switch (troop->GetState().GetStance()) {
        case CharacterState::kStand:
            troop->SetPosture(CharacterState::kProne, gameTime);
            break;
        case CharacterState::kProne:
            troop->SetPosture(CharacterState::kKneel, gameTime);
            break;
        case CharacterState::kKneel:
            troop->SetPosture(CharacterState::kStand, gameTime);
            break;
        default:
            break;
    }
}

void InputController::ShowLocation(bool /*pressed*/, int32_t gameTime) {
    Location4D* view = game_.View().GetViewLocation();
    if (view == nullptr)
        return;
    // The position and the id come from the view, but the name from the player's room. Without a
    // player or a room the name stays empty and the rest is still shown.
    std::string roomName;
    if (WorldObject* player = game_.Objects().GetPlayer()) {
        if (Room* room = RoomOf(game_, player->GetLocation()))
            roomName = room->GetName();
    }
    std::ostringstream text;
    text << "Loc: " << view->GetPositionAt(gameTime) << " ID: " << view->GetRoomID() << " "
         << roomName;
    ShowMessage(text.str());
}

void InputController::NextView(bool pressed, int32_t /*gameTime*/) {
    if (pressed)
        game_.Objects().NextTroop();
}

void InputController::HurtMe(bool /*pressed*/, int32_t /*gameTime*/) {
    Character* troop = PlayerTroop(game_);
    if (troop == nullptr || troop->IsDown())
        return;
    CharacterState& state = troop->GetState();
    // Each press takes 10. From 15 the shields go to 5, and the next press gives -5, which is
    // replaced by 100; a result of exactly 0 is kept.
    const float shields = state.GetShields() - 10.0f;
    std::lock_guard<std::mutex> hold(troop->SharedLock());
    state.SetShields(shields < 0.0f ? 100.0f : shields);
}

// Writes the nav net of the player's room to its room file's "NDS" file.
void InputController::SaveNodeCommand(bool /*pressed*/, int32_t /*gameTime*/) {
    WorldObject* player = game_.Objects().GetPlayer();
    Room* room = player != nullptr ? RoomOf(game_, player->GetLocation()) : nullptr;
    // The file name and the stamp both come from the room's geometry, so a room without it has
    // nothing to be saved under.
    if (room == nullptr || room->GetZelRoom() == nullptr)
        return;
    const std::string name = NavNet::NavFileName(room->GetZelRoom()->GetFileName());
    try {
        // The lock covers the stamp and the write and is released before either message is shown.
        // An exception from them ends in the catch, so the "Wrote" line appears only after Save
        // has returned.
        std::lock_guard<std::recursive_mutex> hold(game_.NavLock());
        room->GetNavNet().Save(name, NavNet::BuildStamp(*room->GetZelRoom(), game_.Prefs()));
    } catch (const std::exception& error) {
        ShowMessage(error.what());
        return;
    }
    ShowMessage("Wrote: " + name);
}

void InputController::ShowStatsCommand(bool /*pressed*/, int32_t /*gameTime*/) {
    if (Hud* display = game_.GetHud())
        display->ToggleShowStats();
}
