// The player's character that the game makes itself when no AI library places one.
#include <algorithm>
#include <vector>

#include "actors/Character.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/Roster.h"
#include "actors/TroopDesc.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "core/CAIGameMessages.h"
#include "core/CharacterState.h"
#include "core/Location4D.h"
#include "core/Matrix.h"
#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/LevelLoader.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

// Flags of the default player's addition: it becomes the player.
constexpr int32_t kDefaultPlayerFlags = 0x60;
// The player stands this far below the room's camera.
constexpr float kPlayerBelowCamera = 4.0f;
constexpr float kPi = 3.1415927f;

// The room camera turned into a character's placement: the camera looks along its own -z with
// y up; a character faces its -y with z up.
Matrix PlacementFromCamera(const Matrix& camera) {
    const Vertex3 position = camera.GetTranslation();
    Matrix placement = camera;
    placement.SetTranslation(0.0f, 0.0f, 0.0f);
    placement.RotateAxis(placement.GetXAxis(), -kPi / 2.0f);
    placement.RotateAxis(placement.GetZAxis(), -kPi);
    placement.SetTranslation(position.x, position.y, position.z - kPlayerBelowCamera);
    return placement;
}

}  // namespace

bool LevelLoader::FindRosterEntry(const std::string& name, CharacterState& state) {
    std::lock_guard<std::recursive_mutex> hold(game_.Lock());
    return roster_.FindEntry(name, state);
}

void LevelLoader::CreateDefaultPlayer(Room& room) {
    const ZelRoom* geometry = room.GetZelRoom();
    if (geometry == nullptr || geometry->GetCamera() == nullptr)
        throw ZelError("Bad Zel file (no camera)");
    const int32_t now = game_.Clock().GameTimeNow();

    Location4D location;
    location.SetRoomID(room.GetIndex());
    location.SetMatrix(PlacementFromCamera(geometry->GetCamera()->GetMatrix()), now);

    CharacterState state;
    const bool found = FindRosterEntry(roster::kDefaultPlayerName, state);
    const std::string descName = found ? state.GetModelFile() : roster::kDefaultType;
    ObjDesc* desc = game_.Assets().GetDescription(descName);
    if (desc == nullptr || desc->GetType() != kDescTroop)
        throw ZelError("The player's description is not a troop description: " + descName);

    auto player = std::make_unique<Character>(static_cast<TroopDesc*>(desc), location,
                                              found ? &state : nullptr, now, 0);
    auto event = AddObjectEvent::ForCurrentLevel(game_, std::move(player), room.GetIndex(),
                                                 kDefaultPlayerFlags);
    if (event == nullptr)
        return;  // the room is not the current level's: the player was freed
    game_.GameTimeQueue().Post(now, std::move(event));
}
