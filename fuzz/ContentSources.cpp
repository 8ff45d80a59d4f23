// Fuzzes the content builder's sources: the input's parts are a level description (".level"),
// the texture catalogue ("textures.txt"), a mission file (".RAI") checked against that level,
// a roster and "Objects.ini". Whatever they hold, each is accepted or refused with ZelError (a
// SourceError naming file and line), and an accepted level gives room files that read back as
// rooms and a level file the game can read, never a crash. Rooms larger than any a level needs
// are built and read back only to a bound of cells: beyond it the same code only runs longer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/ZelError.h"
#include "core/fwini.h"
#include "fuzz/FuzzInput.h"
#include "stream/BlockReader.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelLayout.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/LevelPlan.h"
#include "tools/contentbuilder/LevelWriter.h"
#include "tools/contentbuilder/MissionChecker.h"
#include "tools/contentbuilder/RoomBuilder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "world/ZelRoom.h"

namespace {

using fuzzinput::Check;

// The floor cells of the largest room built and read back: 64 by 64 units (the largest shipped
// room is about 120 by 40).
constexpr float kMaxFloorCells = (64.0f / RoomBuilder::kCell) * (64.0f / RoomBuilder::kCell);

bool SmallEnoughToBuild(const RoomPlan& room) {
    const float across = (room.max.x - room.min.x) / RoomBuilder::kCell;
    const float along = (room.max.y - room.min.y) / RoomBuilder::kCell;
    return across * along <= kMaxFloorCells;
}

void BuildRooms(const LevelPlan& level, const TextureCatalogue& textures) {
    const std::vector<RoomLayout> layouts = LevelLayout::Resolve(level);
    Check(layouts.size() == level.rooms.size());
    const std::string text = LevelWriter::LevelFileText(level, layouts);
    std::istringstream levelFile(text);
    const fwini ini(levelFile);
    Check(ini.GetInt("Level", "NumRooms", -1) == static_cast<int>(level.rooms.size()));
    LevelWriter::ObjectFileText(level);
    const RoomBuilder builder(textures);
    // One buffer for the room files of every input: it keeps the capacity the largest needed.
    static std::string buffer;
    for (std::size_t i = 0; i < level.rooms.size() && i < 2; ++i) {
        if (!SmallEnoughToBuild(level.rooms[i])) {
            continue;
        }
        const std::unique_ptr<ZelRoom> room = builder.Build(level.rooms[i], layouts[i]);
        buffer.clear();
        std::stringstream bytes(std::move(buffer), std::ios::in | std::ios::out | std::ios::binary);
        room->Write(bytes);
        BlockReader reader(bytes, level.rooms[i].file);
        const std::unique_ptr<BlockObject> back(reader.ReadObject());
        Check(back != nullptr && back->GetType() == kBlockZelRoom);
        buffer = std::move(bytes).str();
    }
}

std::unique_ptr<fwini> IniOf(const std::string& text) {
    std::istringstream in(text, std::ios::binary);
    return std::make_unique<fwini>(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzzinput::SplitParts(data, size, 5);
    TextureCatalogue textures;
    try {
        textures.Parse(SourceFile::Split(parts[1], "textures.txt"));
    } catch (const ZelError&) {
    }
    LevelPlan level;
    try {
        level = LevelParser::Parse(SourceFile::Split(parts[0], "fuzz.level"), "fuzz.level");
        BuildRooms(level, textures);
    } catch (const ZelError&) {
        return 0;
    }
    const std::unique_ptr<fwini> roster = IniOf(parts[3]);
    const std::unique_ptr<fwini> objects = IniOf(parts[4]);
    MissionWorld world;
    world.level = &level;
    world.rosters.push_back(roster.get());
    world.objects = objects.get();
    try {
        MissionChecker::Check(IniSource(parts[2], "fuzz.RAI"), world);
    } catch (const ZelError&) {
    }
    return 0;
}
