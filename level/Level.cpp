/*
 * Builds a level in two passes and owns what it builds. Build first makes the rooms, taking their
 * geometry from the templates_ cache, and then links their portals, since a portal may lead to a
 * room that comes later in the file. The level opens a serial before anything else and stamps it
 * on its geometry, and closes it before any room is freed.
 */
#include "level/Level.h"

#include "core/ZelError.h"
#include "core/fwini.h"
#include "level/Room.h"
#include "platform/FileBytes.h"
#include "stream/BlockReader.h"
#include "stream/LevelLifetime.h"
#include "world/ZelRoom.h"

namespace {

// A level file naming more rooms than this is refused before anything is read.
constexpr int kMaxRooms = 4096;

}  // namespace

// The temporary fwini lives only until the delegated constructor returns, so nothing built there
// may keep a reference to it.
Level::Level(std::istream& levelFile, DoorMaker* doors, const std::string& fileName,
             LoadCounts* counts)
    : Level(fwini(levelFile), doors, fileName, counts) {}

Level::Level(const fwini& levelFile, DoorMaker* doors, const std::string& fileName,
             LoadCounts* counts)
    : serial_(LevelLifetime::Open()), counts_(counts) {
    try {
        Build(levelFile, doors, fileName);
    } catch (...) {
        // Events of this level must not reach its rooms once they are freed.
        LevelLifetime::Close(serial_);
        // The destructor does not run when this constructor throws; the members are freed only
        // after this handler.
        throw;
    }
}

// Room 1 is the whole level here. LinkPortals is not called, because this Room constructor makes
// no links.
Level::Level(std::unique_ptr<ZelRoom> room, const std::string& name)
    : serial_(LevelLifetime::Open()), levelId_(1), startRoomIndex_(1) {
    room->SetOwnerSerial(serial_);
    ZelRoom* geometry = room.get();
    templates_[name] = std::move(room);
    rooms_.push_back(nullptr);
    rooms_.push_back(std::make_unique<Room>(geometry, 1));
    startRoom_ = rooms_[1].get();
}

// After Close the members go in reverse order of declaration: rooms_ before templates_, so no room
// outlives the geometry it points to.
Level::~Level() {
    LevelLifetime::Close(serial_);
}

void Level::Build(const fwini& ini, DoorMaker* doors, const std::string& fileName) {
    levelId_ = ini.GetInt("Level", "LevelID", 0);
    startRoomIndex_ = ini.GetInt("Level", "StartRoom", 0);
    const int roomCount = ini.GetInt("Level", "NumRooms", 0);
    if (roomCount < 0 || roomCount > kMaxRooms) {
        throw ZelError("Bad NumRooms " + std::to_string(roomCount) + " in level file " + fileName +
                       ".");
    }
    // The empty entry 0 lets file numbers serve as indexes: three rooms give four entries.
    rooms_.push_back(nullptr);
    for (int n = 1; n <= roomCount; ++n) {
        const std::string section = "Room" + std::to_string(n);
        std::string templateName;
        ini.GetString(section, "Template", templateName, "NONAME");
        if (templateName == "NONAME") {
            throw ZelError("Missing template name in level ini.");
        }
        ZelRoom* geometry = LoadTemplate(templateName);
        rooms_.push_back(std::make_unique<Room>(ini, n, geometry, doors));
        std::string name;
        ini.GetString(section, "Name", name, templateName);
        rooms_.back()->SetName(name);
    }
    for (int n = 1; n <= roomCount; ++n) {
        rooms_[static_cast<std::size_t>(n)]->LinkPortals(*this);
    }
    // A level without rooms passes the NumRooms check but fails here, as GetRoom finds no room for
    // any index.
    startRoom_ = GetRoom(startRoomIndex_);
    if (startRoom_ == nullptr) {
        throw ZelError("Bad StartRoom " + std::to_string(startRoomIndex_) + " in level file " +
                       fileName + ".");
    }
}

// Rooms that name the same template share one ZelRoom. The name enters the cache only after the
// file was read and checked, so a failed load leaves no entry behind.
ZelRoom* Level::LoadTemplate(const std::string& name) {
    auto found = templates_.find(name);
    if (found != templates_.end()) {
        return found->second.get();
    }
    // The room keeps the file's bytes until its digest is first asked for.
    auto file = std::make_shared<const platform::FileBytes>(name);
    BlockReader reader(file->Bytes(), file, name, counts_);
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    if (!block || block->GetType() != kBlockZelRoom) {
        throw ZelError("Not a zel room file.");
    }
    // The type check above is what makes this cast valid; release hands the block over without
    // freeing it.
    auto room = std::unique_ptr<ZelRoom>(static_cast<ZelRoom*>(block.release()));
    room->SetFileName(name);
    room->SetOwnerSerial(serial_);
    ZelRoom* geometry = room.get();
    templates_[name] = std::move(room);
    return geometry;
}

Room* Level::GetRoom(int index) const {
    if (index < 1 || index >= static_cast<int>(rooms_.size())) {
        return nullptr;
    }
    return rooms_[static_cast<std::size_t>(index)].get();
}

NavRoom* Level::GetNavRoom(int index) const {
    return GetRoom(index);
}

void Level::ComputeLighting(Renderer& renderer) {
    // Goes over the templates instead of the rooms, so geometry shared by several rooms is handled
    // once.
    for (auto& [name, room] : templates_) {
        room->ComputeLighting(renderer);
    }
}

void Level::LoadTextures(Renderer& renderer) {
    for (auto& [name, room] : templates_) {
        room->RequestTextureLoad(renderer);
    }
}
