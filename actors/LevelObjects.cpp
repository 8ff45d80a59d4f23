#include "actors/LevelObjects.h"

#include <cstdio>
#include <string>
#include <vector>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/DestroyableDesc.h"
#include "actors/DestroyableObject.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/RoomAmbience.h"
#include "actors/TroopDesc.h"
#include "core/Location4D.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "level/Level.h"
#include "level/Room.h"
#include "platform/Clock.h"
#include "world/ZelAnchor.h"
#include "world/ZelRoom.h"

namespace {

// More entries than this in one room means a broken count, not a level.
constexpr int kMaxEntriesPerRoom = 4096;

// One entry of the file that places an object.
struct ObjectEntry {
    int room = 0;
    std::string type;
    const ZelAnchor* anchor = nullptr;  // placed at the anchor, else at the position
    Vertex3 position;
    int targetId = 0;
};

std::string EntryName(int room, const char* key, int index) {
    return "[Room" + std::to_string(room) + "] " + key + std::to_string(index);
}

// Reads the entries of room n that are placed; entries without a Type and entries whose anchor
// does not exist are left out. Throws for a broken count or position.
void ReadRoomEntries(const fwini& file, const std::string& fileName, const Level& level, int n,
                     std::vector<ObjectEntry>& entries) {
    const std::string section = "Room" + std::to_string(n);
    const int count = file.GetInt(section, "ObjCount", 0);
    if (count < 0 || count > kMaxEntriesPerRoom) {
        throw ZelError("Bad object file " + fileName + ": [" + section + "] ObjCount " +
                       std::to_string(count) + " is not within 0.." +
                       std::to_string(kMaxEntriesPerRoom) + ".");
    }
    for (int i = 1; i <= count; ++i) {
        const std::string index = std::to_string(i);
        ObjectEntry entry;
        entry.room = n;
        if (file.GetString(section, "Type" + index, entry.type, "~") == 0) {
            continue;  // missing or empty
        }
        if (const int anchorId = file.GetInt(section, "Anchor" + index, 0); anchorId != 0) {
            const Room* room = level.GetRoom(n);
            entry.anchor = room != nullptr && room->GetZelRoom() != nullptr
                               ? room->GetZelRoom()->FindAnchor(anchorId)
                               : nullptr;
            if (entry.anchor == nullptr) {
                continue;  // no such anchor: the position is not consulted
            }
        } else {
            std::string position;
            if (file.GetString(section, "Pos" + index, position, "") == 0) {
                continue;  // neither an anchor nor a position
            }
            // Three numbers; whatever follows them (a note for the author) is not read.
            if (std::sscanf(position.c_str(), "%f %f %f", &entry.position.x, &entry.position.y,
                            &entry.position.z) != 3) {
                throw ZelError("Bad object file " + fileName + ": " + EntryName(n, "Pos", i) +
                               " \"" + position + "\" is not three numbers x y z.");
            }
        }
        entry.targetId = file.GetInt(section, "TargetID" + index, 0);
        entries.push_back(std::move(entry));
    }
}

}  // namespace

LevelObjects::LevelObjects(ActorContext& context, Level& level)
    : context_(context), level_(level) {}

int LevelObjects::Load(const fwini& objectFile, int roomCount, const std::string& fileName) {
    std::vector<ObjectEntry> entries;
    const int rooms = roomCount < level_.GetRoomCount() ? roomCount : level_.GetRoomCount();
    for (int n = 1; n <= rooms; ++n) {
        ReadRoomEntries(objectFile, fileName, level_, n, entries);
    }
    // Every description is read before the first object is posted, so that a file that cannot
    // be read leaves nothing of the level behind.
    for (const ObjectEntry& entry : entries) {
        try {
            context_.Assets().GetDescription(entry.type);
        } catch (const ZelError& error) {
            throw ZelError("Bad object file " + fileName + ": [Room" + std::to_string(entry.room) +
                           "] Type \"" + entry.type + "\": " + error.what());
        }
    }
    // One placement shared by all entries: what an entry does not set stays as the previous
    // entry left it.
    Location4D placement;
    for (const ObjectEntry& entry : entries) {
        placement.SetRoomID(entry.room);
        if (entry.anchor == nullptr) {
            placement.SetPosition(entry.position, context_.Clock().GetFrameTime());
        }
        PlaceObject(entry.type, placement, entry.anchor, entry.targetId);
    }
    return 1;
}

void LevelObjects::PlaceObject(const std::string& descName, Location4D& placement,
                               const ZelAnchor* anchor, int targetId) {
    ObjDesc* desc = context_.Assets().GetDescription(descName);
    if (desc == nullptr) {
        return;
    }
    if (anchor != nullptr) {
        placement.matrix = desc->GetPlacement(*anchor);
    }
    switch (desc->GetType()) {
        case kDescTroop:
            PlaceTroop(*static_cast<TroopDesc*>(desc), placement, targetId);
            break;
        case kDescDestroyable:
            PlaceDestroyable(*static_cast<DestroyableDesc*>(desc), placement, targetId);
            break;
        default:
            break;  // doors, lasers, weapons and the like are not placed
    }
}

namespace {

// Posts the add-object event of a new object of this level on the real-time queue; the object
// enters its room and the registry when the event runs on the game thread.
void PostAddition(ActorContext& context, const Level& level, std::unique_ptr<WorldObject> object,
                  int roomIndex) {
    auto event = MakeEvent<AddObjectEvent>(std::move(object), level.GetRoom(roomIndex), 0,
                                           level.GetSerial());
    event->SetOwner(&context);
    context.RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()), std::move(event));
}

}  // namespace

void LevelObjects::PlaceTroop(TroopDesc& desc, const Location4D& placement, int targetId) {
    auto troop = std::make_unique<Character>(&desc, placement, nullptr,
                                             context_.Clock().GameTimeNow(), targetId);
    // Every troop placed starts its room's ambient sound (again).
    if (const Room* room = level_.GetRoom(placement.GetRoomID()))
        RoomAmbience::Start(*room);
    PostAddition(context_, level_, std::move(troop), placement.GetRoomID());
}

void LevelObjects::PlaceDestroyable(DestroyableDesc& desc, const Location4D& placement,
                                    int targetId) {
    auto object = std::make_unique<DestroyableObject>(&desc, placement,
                                                      context_.Clock().GameTimeNow(), targetId);
    PostAddition(context_, level_, std::move(object), placement.GetRoomID());
}
