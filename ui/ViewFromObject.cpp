#include "ui/ViewFromObject.h"

#include <cmath>

#include "actors/Character.h"
#include "actors/WorldObject.h"
#include "core/Matrix.h"
#include "frame/Game.h"
#include "frame/ViewCamera.h"
#include "level/Level.h"
#include "level/Room.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

constexpr float kPi = 3.14159265f;
// Head bob: amplitude per unit of speed and phase per ms of game time.
constexpr float kBobPerSpeed = 15.0f;
constexpr float kBobPhasePerMs = kPi * 0.0026f;

// The n-th teammate of the player, or null.
WorldObject* PlayerTeammate(Game& game, int n) {
    auto* player = dynamic_cast<Character*>(game.Objects().GetPlayer());
    if (player == nullptr || n < 0) {
        return nullptr;
    }
    const CharacterState& state = player->GetState();
    return game.Objects().FindTeammate(state.GetTeam(), state.GetSquad(), n);
}

// An object's eyes at game time t: its placement turned so that the view looks along its
// forward axis (-y) with its up axis (z) up, lifted by the eye offset and the walking bob.
Matrix EyePlacement(const WorldObject& object, int32_t t) {
    const Location4D& location = object.GetLocation();
    Matrix m = location.GetMatrixAt(t);
    const Vertex3 position = m.GetTranslation();
    Vertex3 eye = object.GetEyeOffset();
    eye.z += location.GetVelocity().Length() * kBobPerSpeed *
             std::cos(static_cast<float>(t) * kBobPhasePerMs);
    m.SetTranslation(0.0f, 0.0f, 0.0f);
    m.RotateAxis(m.GetZAxis(), kPi);
    m.RotateAxis(m.GetXAxis(), kPi * 0.5f);
    m.SetTranslation(position + eye);
    return m;
}

}  // namespace

std::optional<ViewCamera> ViewFromObject(Game& game, WorldObject* object, Room* room, int n) {
    ViewCamera view = game.View().GetCamera() != nullptr ? *game.View().GetCamera() : ViewCamera();
    if (room != nullptr) {
        view.SetRoom(room);
        view.SetFollowed(nullptr);
        if (const ZelCamera* camera = room->GetZelRoom()->GetCamera()) {
            view.SetPlacement(camera->GetMatrix());
        }
        return view;
    }
    if (object == nullptr) {
        return std::nullopt;
    }
    if (n != 0) {
        if (WorldObject* teammate = PlayerTeammate(game, n)) {
            object = teammate;
        }
    }
    const int32_t t = game.Clock().GetFrameTime();
    view.SetPlacement(EyePlacement(*object, t));
    Level* level = game.GetLevel();
    view.SetRoom(level != nullptr ? level->GetRoom(object->GetLocation().GetRoomID()) : nullptr);
    view.SetFollowed(object);
    return view;
}
