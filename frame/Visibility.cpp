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
    // A pair in rooms that share no portal is not seen: its test changes something only when
    // one of the two already holds the other, so the others are passed over.
    MarkNeighbours();
    MarkSeen();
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
            if (!other.takesPart || other.team == observer.team)
                continue;
            if (MaySee(observer.room, other.room) || Holds(i, j) || Holds(j, i))
                Check(*observer.character, observer.room, *other.character, other.room,
                      other.centre, time);
        }
    }
    game_.Sounds().UpdateListener(time);
}

void Visibility::MarkNeighbours() {
    Level* level = game_.GetLevel();
    roomSpan_ = level != nullptr ? level->GetRoomCount() + 1 : 0;
    const auto span = static_cast<std::size_t>(std::max(roomSpan_, 0));
    neighbours_.assign(span * span, 0);
    for (int32_t a = 0; a < roomSpan_; ++a) {
        const auto row = static_cast<std::size_t>(a);
        neighbours_[row * span + row] = 1;
        Room* room = level->GetRoom(a);
        if (room == nullptr)
            continue;
        for (int k = 1; k <= room->GetLinkCount(); ++k) {
            const PortalLink* link = room->GetLink(k);
            const int32_t b = link != nullptr ? link->GetTargetRoomIndex() : -1;
            if (b < 0 || b >= roomSpan_)
                continue;
            neighbours_[row * span + static_cast<std::size_t>(b)] = 1;
            neighbours_[static_cast<std::size_t>(b) * span + row] = 1;
        }
    }
}

bool Visibility::MaySee(int32_t a, int32_t b) const {
    if (a < 0 || b < 0 || a >= roomSpan_ || b >= roomSpan_)
        return true;
    const auto span = static_cast<std::size_t>(roomSpan_);
    return neighbours_[static_cast<std::size_t>(a) * span + static_cast<std::size_t>(b)] != 0;
}

void Visibility::MarkSeen() {
    int32_t largest = -1;
    for (const Sighting& sighting : sightings_)
        largest = std::max(largest, sighting.character->GetId());
    placeOfId_.assign(static_cast<std::size_t>(largest + 1), -1);
    for (std::size_t i = 0; i < sightings_.size(); ++i) {
        const int32_t id = sightings_[i].character->GetId();
        if (id >= 0)
            placeOfId_[static_cast<std::size_t>(id)] = static_cast<int32_t>(i);
    }
    heldWords_ = (sightings_.size() + 63) / 64;
    held_.assign(sightings_.size() * heldWords_, 0);
    for (std::size_t i = 0; i < sightings_.size(); ++i) {
        for (const int32_t id : sightings_[i].character->SeenList()) {
            if (id < 0 || id > largest)
                continue;
            const int32_t place = placeOfId_[static_cast<std::size_t>(id)];
            if (place >= 0) {
                const auto column = static_cast<std::size_t>(place);
                held_[i * heldWords_ + column / 64] |= uint64_t{1} << (column % 64);
            }
        }
    }
}

bool Visibility::Holds(std::size_t observer, std::size_t target) const {
    return (held_[observer * heldWords_ + target / 64] >> (target % 64) & 1u) != 0;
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
