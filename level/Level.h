#pragma once
// A level: rooms numbered from 1, each an instance of a room file, linked through their
// portals. Read from a level file (".lev") or made of a single room file.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DestroyableDesc;
class Game;
class Location4D;
class ObjDesc;
class Renderer;
class Room;
class TroopDesc;
class ZelAnchor;
class ZelRoom;
class fwini;

class Level {
public:
    // Reads the level file; room files are opened by their Template names. Throws ZelError
    // after freeing what it built.
    Level(std::istream& levelFile, Game* game, const std::string& fileName);
    // A level of one room made of the room file, entered in the cache under `name`.
    Level(std::unique_ptr<ZelRoom> room, const std::string& name);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();

    // Room 1..room count, else null.
    Room* GetRoom(int index) const;
    int GetRoomCount() const { return static_cast<int>(rooms_.size()) - 1; }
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

    // Places the troops and destroyable objects of an object file (".LOB") in rooms
    // 1..roomCount: each object is built here and enters its room when its add-object event
    // runs on the game thread. A malformed entry or a description file that cannot be read
    // throws ZelError naming `fileName`; then nothing of the file is posted. Returns 1.
    int LoadObjects(Game& game, const fwini& objectFile, int roomCount,
                    const std::string& fileName);
    // Places one object by its description name; with an anchor the description's placement
    // for it replaces the placement's matrix. Descriptions neither troop nor destroyable, and
    // unknown names, place nothing.
    void PlaceObject(Game& game, const std::string& descName, Location4D& placement,
                     const ZelAnchor* anchor, int targetId);
    void PlaceTroop(Game& game, TroopDesc& desc, const Location4D& placement, int targetId);
    void PlaceDestroyable(Game& game, DestroyableDesc& desc, const Location4D& placement,
                          int targetId);

private:
    void Build(std::istream& levelFile, Game* game, const std::string& fileName);
    ZelRoom* LoadTemplate(const std::string& name);

    uint64_t serial_;
    int levelId_ = 0;
    int startRoomIndex_ = 0;
    std::map<std::string, std::unique_ptr<ZelRoom>> templates_;
    std::vector<std::unique_ptr<Room>> rooms_;  // entry 0 unused
    Room* startRoom_ = nullptr;
};
