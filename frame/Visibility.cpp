// The visibility pass: doors that open near characters, and line of sight between every two
// characters of different teams, reported to the AI library whenever it changes.
#include "frame/Visibility.h"

#include <algorithm>
#include <vector>

#include "actors/Character.h"
#include "actors/ObjectEvents.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "core/CAIGameMessages.h"
#include "core/CharacterState.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"

namespace {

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

void Visibility::VisibilityPass(int32_t time) {
    const std::vector<WorldObject*> troops = game_.Objects().GetTroops();
    Level* level = game_.GetLevel();
    for (std::size_t i = 0; i < troops.size(); ++i) {
        auto& observer = static_cast<Character&>(*troops[i]);
        if (!IsDead(observer) && level != nullptr) {
            if (Room* room = level->GetRoom(observer.GetLocation().GetRoomID())) {
                room->UpdateDoors(game_, observer.GetLocation().GetPositionAt(time),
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
    game_.UpdateListener(time);
}

void Visibility::CheckVisibility(Character& observer, WorldObject& target, int32_t time) {
    BBox box;
    target.GetBoundingBox(box, time);
    const Vertex3 centre = (box.min + box.max) * 0.5f;
    const int32_t observerId = observer.GetId();
    const int32_t targetId = target.GetId();
    const bool visible =
        LineOfSight(game_, observerId, targetId, centre, target.GetLocation().GetRoomID(), 0);
    const auto stamp = static_cast<uint32_t>(time);

    if (UpdateSeen(observer.SeenList(), targetId, visible))
        game_.GetAIHost()->Send(
            std::make_unique<CAIPlayerVisibleMsg>(stamp, visible, observerId, targetId));
    if (target.GetType() != Character::kType)
        return;
    auto& targetCharacter = static_cast<Character&>(target);
    if (!IsDead(targetCharacter) && UpdateSeen(targetCharacter.SeenList(), observerId, visible))
        game_.GetAIHost()->Send(
            std::make_unique<CAIPlayerVisibleMsg>(stamp, visible, targetId, observerId));
}
