#pragma once
// The assets that world objects and their descriptions share: object descriptions, room files
// and textures, each read once and kept for the whole run. The game's asset cache implements
// it; tests may give a small one of their own.
//
// Threads: the level-load thread and the game thread ask it; an implementation guards its
// tables itself.
#include <string>

class ObjDesc;
class Texture;
class ZelRoom;

class AssetLibrary {
public:
    virtual ~AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    // The cached description of the name, or its file read and cached; null for a file of
    // another kind. Throws ZelError for a file that cannot be read.
    virtual ObjDesc* GetDescription(const std::string& name) = 0;
    // A cached description, or null; never reads a file.
    virtual ObjDesc* FindDescription(const std::string& name) = 0;
    // The cached room of a room file, or the file read and cached. Throws ZelError.
    virtual ZelRoom* LoadRoomFile(const std::string& fileName) = 0;
    // Keeps the texture until the library is freed; the count of textures kept.
    virtual int RegisterTexture(Texture* texture) = 0;

protected:
    AssetLibrary() = default;
};
