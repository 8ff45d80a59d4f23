#pragma once
// A level: rooms numbered from 1, each an instance of a room file, linked through their
// portals. Read from a level file (".lev") or made of a single room file.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nav/NavLevel.h"

class DoorMaker;
class fwini;
struct LoadCounts;
class Renderer;
class Room;
class ZelRoom;

class Level : public NavLevel {
public:
    // Reads the level file; room files are opened by their Template names and doors made by
    // the maker (none without one). What the room files make is counted in `counts` when
    // given. Throws ZelError after freeing what it built.
    Level(std::istream& levelFile, DoorMaker* doors, const std::string& fileName,
          LoadCounts* counts = nullptr);
    // The same from the level file's text, already read.
    Level(const fwini& levelFile, DoorMaker* doors, const std::string& fileName,
          LoadCounts* counts = nullptr);
    // A level of one room made of the room file, entered in the cache under `name`.
    Level(std::unique_ptr<ZelRoom> room, const std::string& name);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() override;

    // Room 1..room count, else null.
    Room* GetRoom(int index) const;
    NavRoom* GetNavRoom(int index) const override;
    int GetRoomCount() const override { return static_cast<int>(rooms_.size()) - 1; }
    int GetStartRoomIndex() const { return startRoomIndex_; }
    Room* GetStartRoom() const { return startRoom_; }
    int GetLevelId() const { return levelId_; }
    const std::map<std::string, std::unique_ptr<ZelRoom>>& Templates() const { return templates_; }
    // Events made for this level carry this serial (LevelLifetime).
    uint64_t GetSerial() const { return serial_; }

    // Lights every room file once (shadow maps follow on the game thread).
    void ComputeLighting(Renderer& renderer);
    // Textures and lightmaps of every room file: now on the game thread, else posted.
    void LoadTextures(Renderer& renderer);

private:
    void Build(const fwini& levelFile, DoorMaker* doors, const std::string& fileName);
    ZelRoom* LoadTemplate(const std::string& name);

    uint64_t serial_;
    LoadCounts* counts_ = nullptr;
    int levelId_ = 0;
    int startRoomIndex_ = 0;
    std::map<std::string, std::unique_ptr<ZelRoom>> templates_;
    std::vector<std::unique_ptr<Room>> rooms_;  // entry 0 unused
    Room* startRoom_ = nullptr;
};
