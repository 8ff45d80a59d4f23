#include "tools/contentbuilder/NavFileWriter.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/InputFile.h"
#include "level/Level.h"
#include "level/Room.h"
#include "nav/NavNet.h"
#include "render/Preferences.h"
#include "tools/contentbuilder/RunFolder.h"
#include "world/FloorFile.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

// The level loader opens its files by names relative to the current folder: the run folder
// being written stands in that place while the nets are built.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : former_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() {
        std::error_code ignored;
        fs::current_path(former_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path former_;
};

std::vector<std::string> LevelFiles(const fs::path& folder) {
    std::vector<std::string> levels;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".lev" &&
            path.filename() != "default.lev") {
            levels.push_back(path.filename().string());
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace

void NavFileWriter::Write(const fs::path& /*data*/, RunFolder& out) {
    const InFolder in(out.Staging());
    Preferences prefs;
    prefs.Load();
    if (!prefs.Flag(kPrefCreateNodes)) {
        return;  // the game builds no nets: no file would be read
    }
    for (const std::string& name : LevelFiles(out.Staging())) {
        InputFile file(name);
        Level level(file, nullptr, name);
        std::recursive_mutex navLock;
        BuildLevelNavNets(level, prefs, navLock);
        for (int index = 1; index <= level.GetRoomCount(); ++index) {
            Room* room = level.GetRoom(index);
            const ZelRoom* geometry = room != nullptr ? room->GetZelRoom() : nullptr;
            if (geometry == nullptr) {
                continue;
            }
            // The floors too, so that a load reads them instead of building them.
            const std::string floorFile = FloorFile::FileName(geometry->GetFileName());
            if (geometry->HasFloorPolygons() && !out.Has(floorFile)) {
                std::ostringstream floorBytes(std::ios::binary);
                FloorFile::Write(floorBytes, *geometry, prefs.Nav().floorCos);
                out.WriteFile(floorFile, floorBytes.str(),
                              "the floors of " + geometry->GetFileName());
            }
            if (room->GetNavNet().Nodes().empty()) {
                continue;
            }
            // Rooms that share a room file share its nav file: the first room's net is written.
            const std::string navFile = NavNet::NavFileName(geometry->GetFileName());
            if (out.Has(navFile)) {
                continue;
            }
            std::ostringstream bytes(std::ios::binary);
            room->GetNavNet().Write(bytes);
            NavNet::WriteStamp(bytes, NavNet::BuildStamp(*geometry, prefs));
            out.WriteFile(navFile, bytes.str(), "the nav net of " + geometry->GetFileName());
        }
    }
}
