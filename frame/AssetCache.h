#pragma once
// The assets of a run: room files, object descriptions and textures, each read once and shared
// by everything that uses it. The cache owns them until it is freed, which the Game does after
// the level and the objects: descriptions first, then the room files they use, then the
// textures the rooms point at.
//
// Threads: the level-load thread and the game thread fill it; every table is guarded by the
// Game lock (recursive), which the cache takes for each look-up and never while a file is read.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "actors/AssetLibrary.h"

class ActorContext;
struct LoadCounts;

class AssetCache : public AssetLibrary {
public:
    // `context` makes the descriptions and gives the renderer that loads a new room's textures;
    // reading counts what it made in `counts`.
    AssetCache(ActorContext& context, std::recursive_mutex& lock, LoadCounts& counts);
    ~AssetCache() override;
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // Appends a texture to the texture list, which owns it until the cache is freed; the new
    // count.
    int RegisterTexture(Texture* texture) override;
    // The cached room of a room file, or the file read, cached and its textures requested.
    // Null (nothing cached) when its first block is not a room. Throws ZelError "Can't open
    // file for input: " and the name.
    ZelRoom* LoadRoomFile(const std::string& fileName) override;
    // A cached description, or null; never reads a file.
    ObjDesc* FindDescription(const std::string& name) override;
    // The cached description of the name, or the file of the name in upper case with the
    // extension "ROF" read and cached by its [Info] Type (Troop, Laser, Weapon, Door,
    // Destroyable, Impact). Null, and nothing cached, for any other Type. Throws ZelError
    // "Can't open file for input: " and the file name.
    ObjDesc* GetDescription(const std::string& name) override;

    // Frees the descriptions (after the level, before the cached rooms they use).
    void FreeDescriptions();
    // Frees everything, in the order above.
    void Free();

private:
    class BuildingDescription;

    ActorContext& context_;
    std::recursive_mutex& lock_;
    LoadCounts& counts_;
    std::map<std::string, std::unique_ptr<ZelRoom>> roomFiles_;
    std::map<std::string, std::unique_ptr<ObjDesc>> descriptions_;
    std::vector<std::unique_ptr<Texture>> textures_;
    // The names of descriptions being built, with the thread that builds each, in the order the
    // builds began (under the lock): a name asked for again on the same thread is a loop.
    std::vector<std::pair<std::thread::id, std::string>> descriptionsBuilding_;
};
