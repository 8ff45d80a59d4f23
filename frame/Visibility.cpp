// The visibility pass: doors that open near characters, and line of sight between every two
// characters of different teams, reported to the AI library whenever it changes.
#include "frame/Visibility.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "actors/Character.h"
#include "actors/ObjectEvents.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "core/CAIGameMessages.h"
#include "core/CharacterState.h"
#include "frame/Game.h"
#include "level/Level.h"
#include "level/PortalLink.h"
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

// The point of the target's room in the coordinates of the observer's room: carried across
// the portal that joins the two rooms; nothing when they are not neighbours.
std::optional<Vertex3> InObserversRoom(Level* level, int32_t targetRoom, int32_t observerRoom,
                                       const Vertex3& point) {
    if (targetRoom == observerRoom)
        return point;
    Room* room = level != nullptr ? level->GetRoom(targetRoom) : nullptr;
    if (room == nullptr)
        return std::nullopt;
    for (int k = 1; k <= room->GetLinkCount(); ++k) {
        const PortalLink* link = room->GetLink(k);
        if (link != nullptr && link->GetTargetRoomIndex() == observerRoom &&
            link->GetFarLink() != nullptr)
            return link->GetTransform().TransformPoint(point);
    }
    return std::nullopt;
}

}  // namespace

void Visibility::VisibilityPass(int32_t time) {
    const std::vector<WorldObject*> troops = game_.Objects().GetTroops();
    Level* level = game_.GetLevel();
    // Boxes, rooms and teams stay as they are for the whole pass: each is read once per troop,
    // so that a pair costs the sight test alone.
    sightings_.clear();
    for (WorldObject* troop : troops) {
        auto& character = static_cast<Character&>(*troop);
        BBox box;
        character.GetBoundingBox(box, time);
        sightings_.push_back({&character, (box.min + box.max) * 0.5f,
                              character.GetLocation().GetRoomID(), character.GetState().GetTeam(),
                              TakesPartInSight(character)});
    }
    for (std::size_t i = 0; i < sightings_.size(); ++i) {
        const Sighting& observer = sightings_[i];
        if (!IsDead(*observer.character) && level != nullptr) {
            if (Room* room = level->GetRoom(observer.room)) {
                room->UpdateDoors(game_, observer.character->GetLocation().GetPositionAt(time),
                                  observer.character->GetWidth(), time);
            }
        }
        if (!observer.takesPart)
            continue;
        for (std::size_t j = i + 1; j < sightings_.size(); ++j) {
            const Sighting& other = sightings_[j];
            if (other.takesPart && other.team != observer.team)
                Check(*observer.character, observer.room, *other.character, other.room,
                      other.centre, time);
        }
    }
    game_.Sounds().UpdateListener(time);
}

void Visibility::CheckVisibility(Character& observer, WorldObject& target, int32_t time) {
    BBox box;
    target.GetBoundingBox(box, time);
    Check(observer, observer.GetLocation().GetRoomID(), target, target.GetLocation().GetRoomID(),
          (box.min + box.max) * 0.5f, time);
}

void Visibility::Check(Character& observer, int32_t observerRoom, WorldObject& target,
                       int32_t targetRoom, const Vertex3& centre, int32_t time) {
    const int32_t observerId = observer.GetId();
    const int32_t targetId = target.GetId();
    // Line of sight is tested in the observer's room, which holds its eye: a target in the
    // next room is seen through the doorway between them.
    const std::optional<Vertex3> point =
        InObserversRoom(game_.GetLevel(), targetRoom, observerRoom, centre);
    const bool visible =
        point.has_value() && LineOfSight(game_, observerId, targetId, *point, observerRoom, 0);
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
