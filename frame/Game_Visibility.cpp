// The player's character that the game makes itself, and the visibility pass: doors that open
// near characters, and line of sight between every two characters of different teams, reported
// to the AI library whenever it changes.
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
#include "frame/GameWindow.h"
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

int32_t CurrentGameTime(const Game& game) {
    if (GameWindow* window = game.GetWindow())
        return static_cast<int32_t>(window->GetGameTime());
    return game.GetFrameTime();
}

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

bool IsDead(const Character& character) {
    return character.GetState().GetHealthCode() == CharacterState::kDead;
}

bool TakesPartInSight(const Character& character) {
    return !IsDead(character) && character.GetState().GetTeam() >= 0;
}

// Adds or removes the id; true when the set changed.
bool UpdateSeen(std::vector<int32_t>& seen, int32_t id, bool visible) {
    auto found = std::find(seen.begin(), seen.end(), id);
    if (visible == (found != seen.end()))
        return false;
    if (visible)
        seen.push_back(id);
    else
        seen.erase(found);
    return true;
}

}  // namespace

void Game::CreateDefaultPlayer(Room& room) {
    const ZelRoom* geometry = room.GetZelRoom();
    if (geometry == nullptr || geometry->GetCamera() == nullptr)
        throw ZelError("Bad Zel file (no camera)");
    const int32_t now = CurrentGameTime(*this);

    Location4D location;
    location.SetRoomID(room.GetIndex());
    location.SetMatrix(PlacementFromCamera(geometry->GetCamera()->GetMatrix()), now);

    CharacterState state;
    const bool found = ReadRosterEntry(roster::kDefaultPlayerName, state);
    const std::string descName = found ? state.GetModelFile() : roster::kDefaultType;
    ObjDesc* desc = GetDescription(descName);
    if (desc == nullptr || desc->GetType() != kDescTroop)
        throw ZelError("The player's description is not a troop description: " + descName);

    auto* player =
        new Character(static_cast<TroopDesc*>(desc), location, found ? &state : nullptr, now, 0);
    AddObjectEvent* event =
        AddObjectEvent::ForCurrentLevel(*this, player, room.GetIndex(), kDefaultPlayerFlags);
    if (event == nullptr)
        return;  // the room is not the current level's: the player was freed
    gameTimeQueue_.Post(now, event);
}

void Game::VisibilityPass(int32_t time) {
    const std::vector<WorldObject*> troops = GetTroops();
    Level* level = GetLevel();
    for (std::size_t i = 0; i < troops.size(); ++i) {
        auto& observer = static_cast<Character&>(*troops[i]);
        if (!IsDead(observer) && level != nullptr) {
            if (Room* room = level->GetRoom(observer.GetLocation().GetRoomID())) {
                room->UpdateDoors(*this, observer.GetLocation().GetPositionAt(time),
                                  observer.GetWidth(), time);
            }
        }
        if (!TakesPartInSight(observer))
            continue;
        const int32_t team = observer.GetState().GetTeam();
        for (std::size_t j = i + 1; j < troops.size(); ++j) {
            auto& other = static_cast<Character&>(*troops[j]);
            if (TakesPartInSight(other) && other.GetState().GetTeam() != team)
                CheckVisibility(observer, other, time);
        }
    }
    // The sound listener would follow the view location here; the game has no sound manager.
}

void Game::CheckVisibility(Character& observer, WorldObject& target, int32_t time) {
    BBox box;
    target.GetBoundingBox(box, time);
    const Vertex3 centre = (box.min + box.max) * 0.5f;
    const int32_t observerId = observer.GetId();
    const int32_t targetId = target.GetId();
    const bool visible =
        LineOfSight(*this, observerId, targetId, centre, target.GetLocation().GetRoomID(), 0);
    const auto stamp = static_cast<uint32_t>(time);

    if (UpdateSeen(observer.SeenList(), targetId, visible))
        aiHost_->Send(new CAIPlayerVisibleMsg(stamp, visible, observerId, targetId));
    if (target.GetType() != Character::kType)
        return;
    auto& targetCharacter = static_cast<Character&>(target);
    if (!IsDead(targetCharacter) && UpdateSeen(targetCharacter.SeenList(), observerId, visible))
        aiHost_->Send(new CAIPlayerVisibleMsg(stamp, visible, targetId, observerId));
}
