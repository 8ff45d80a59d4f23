/*
 * Turns level descriptions into the files a level is loaded from. Each source is parsed into a
 * LevelPlan, whose rooms are resolved into layouts with their openings, then built and serialised
 * one by one; the level and object texts follow. Layouts run parallel to the plan's rooms, so the
 * same index must serve both. The default level's texts go out a second time under the default
 * names, and a run has to meet exactly one such level.
 */
#include "tools/contentbuilder/LevelWriter.h"

#include <algorithm>
#include <sstream>

#include "core/ZelError.h"
#include "tools/contentbuilder/LevelLayout.h"
#include "tools/contentbuilder/LevelParser.h"
#include "tools/contentbuilder/RoomBuilder.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

// Expects one layout for each room of the plan, in the same order; the index is not checked here.
std::string LevelWriter::LevelFileText(const LevelPlan& level,
                                       const std::vector<RoomLayout>& rooms) {
    std::ostringstream text;
    text << "[Level]\n"
         << "LevelID=" << level.levelId << "\n"
         << "StartRoom=" << LevelLayout::RoomIndex(level, level.startRoom) << "\n"
         << "NumRooms=" << level.rooms.size() << "\n";
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
        const RoomPlan& room = level.rooms[i];
        // Section numbers start at 1: rooms[0] becomes [Room1].
        text << "\n[Room" << i + 1 << "]\n"
             << "Template=" << room.file << "\n"
             << "Name=" << room.name << "\n";
        if (!room.sound.empty()) {
            text << "AmbientSound=" << room.sound << "\n";
            // Range 0 stands for half the room's width, so no key is written for it.
            if (room.soundRange > 0.0f) {
                text << "AmbientRange=" << room.soundRange << "\n";
            }
        }
        // The portal id is part of the key. An opening with portalId 2, otherRoom 3 and
        // otherPortal 1 gives Room2=3 and Portal2=1.
        for (const Opening& opening : rooms[i].openings) {
            text << "Room" << opening.portalId << "=" << opening.otherRoom << "\n"
                 << "Portal" << opening.portalId << "=" << opening.otherPortal << "\n";
            if (!opening.door.empty()) {
                text << "Door" << opening.portalId << "=" << opening.door << "\n";
                if (opening.doorFlip) {
                    text << "DoorFlip" << opening.portalId << "=1\n";
                }
            }
        }
    }
    return text.str();
}

// A room without objects still gets its section, with ObjCount=0, so the sections match those of
// the level file.
std::string LevelWriter::ObjectFileText(const LevelPlan& level) {
    std::ostringstream text;
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
        const RoomPlan& room = level.rooms[i];
        text << (i == 0 ? "" : "\n") << "[Room" << i + 1 << "]\n"
             << "ObjCount=" << room.objects.size() << "\n";
        for (std::size_t k = 0; k < room.objects.size(); ++k) {
            const ObjectPlan& object = room.objects[k];
            // Objects carry only x and y; the height is the room's floor, min.z.
            text << "Type" << k + 1 << "=" << object.description << "\n"
                 << "Pos" << k + 1 << "=" << object.x << " " << object.y << " " << room.min.z
                 << "\n"
                 << "TargetID" << k + 1 << "=" << object.targetId << "\n";
        }
    }
    return text.str();
}

bool LevelWriter::WriteLevel(const fs::path& source, RunFolder& out) {
    const std::string file = source.string();
    const LevelPlan level = LevelParser::Parse(SourceFile::Read(file), file);
    WritePlan(level, file, out);
    return level.isDefault;
}

void LevelWriter::WritePlan(const LevelPlan& level, const std::string& file, RunFolder& out) const {
    // Runs before the first WriteFile, so a layout error leaves no file of this level behind.
    const std::vector<RoomLayout> layouts = LevelLayout::Resolve(level);
    const RoomBuilder builder(catalogue_);
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
        const RoomPlan& room = level.rooms[i];
        const std::unique_ptr<ZelRoom> geometry = builder.Build(room, layouts[i]);
        std::ostringstream bytes(std::ios::binary);
        geometry->Write(bytes);
        // Names the room's own statement, for example "x.level:12", rather than just the source.
        const std::string origin = file + ":" + std::to_string(room.place.line);
        out.WriteFile(room.file, bytes.str(), origin);
    }
    const std::string text = LevelFileText(level, layouts);
    const std::string objects = ObjectFileText(level);
    out.WriteFile(level.base + ".lev", text, file);
    out.WriteFile(level.base + ".LOB", objects, file);
    if (level.isDefault) {
        if (out.Has("default.lev")) {
            throw SourceError(file, level.place.line, "a second level is marked 'default'");
        }
        out.WriteFile("default.lev", text, file);
        out.WriteFile("default.LOB", objects, file);
    }
}

void LevelWriter::Write(const fs::path& data, RunFolder& out) {
    const fs::path folder = data / "levels";
    std::vector<fs::path> sources;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".level") {
                sources.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no specified order; sorting keeps the order of writing, and the
    // level reported as a second default, the same from run to run.
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        throw ZelError("No level descriptions (*.level) in " + folder.string());
    }
    bool haveDefault = false;
    for (const fs::path& source : sources) {
        // WriteLevel must stay on the left of ||: the other way round, short-circuiting would skip
        // every level after the default one.
        haveDefault = WriteLevel(source, out) || haveDefault;
    }
    if (!haveDefault) {
        throw ZelError("No level description is marked 'default'");
    }
}
