/*
 * Fills and empties the tables of rooms, descriptions and textures. Loading a room looks in the
 * table under the lock, reads the file with the lock released, then takes the lock again to
 * insert, so two threads may read one file and the first insertion wins. Callers get plain
 * pointers, which hold until the tables are freed.
 */
#include "frame/AssetCache.h"

#include "actors/ActorContext.h"
#include "actors/ObjDesc.h"
#include "core/FileErrorText.h"
#include "core/InputFile.h"
#include "core/ZelError.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "stream/BlockReader.h"
#include "world/ZelRoom.h"

AssetCache::AssetCache(ActorContext& context, std::recursive_mutex& lock, LoadCounts& counts)
    : context_(context), lock_(lock), counts_(counts) {}

AssetCache::~AssetCache() {
    Free();
}

void AssetCache::Free() {
    FreeDescriptions();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Each room dies while its map entry still stands, so a look-up made from its destructor finds
    // null, not a map half cleared.
    for (auto& [name, room] : roomFiles_)
        room.reset();
    roomFiles_.clear();
    textures_.clear();
}

int AssetCache::RegisterTexture(Texture* texture) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    textures_.emplace_back(texture);
    // The count is the new texture's index plus one: the first texture gives 1, never 0.
    return static_cast<int>(textures_.size());
}

ZelRoom* AssetCache::LoadRoomFile(const std::string& fileName) {
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto cached = roomFiles_.find(fileName);
        if (cached != roomFiles_.end())
            return cached->second.get();
    }
    InputFile file(fileName);
    BlockReader reader(file, fileName, &counts_);
    std::unique_ptr<BlockObject> block;
    try {
        block.reset(reader.ReadObject());
    } catch (const std::exception& error) {
        // The block reader's own texts ("Unknown block ID.") do not say which file it read.
        throw ZelError(NamingFile(fileName, error.what()));
    }
    if (!block || block->GetType() != kBlockZelRoom)
        return nullptr;
    // The cast relies on the type check above; a block of another type was freed on that return.
    std::unique_ptr<ZelRoom> read(static_cast<ZelRoom*>(block.release()));
    ZelRoom* room = read.get();
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto [entry, added] = roomFiles_.emplace(fileName, std::move(read));
        // This thread's copy is freed on return, so `room` must not be used here.
        if (!added) {
            // Another thread read the same file meanwhile: keep the first.
            return entry->second.get();
        }
    }
    // Reached only by the thread whose room was inserted, so a cached room's textures are
    // requested here once.
    if (Renderer* renderer = context_.GetRenderer()) {
        room->RequestTextureLoad(*renderer);
    }
    return room;
}

ObjDesc* AssetCache::FindDescription(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = descriptions_.find(name);
    return found != descriptions_.end() ? found->second.get() : nullptr;
}

void AssetCache::FreeDescriptions() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (auto& [name, description] : descriptions_)
        description.reset();
    descriptions_.clear();
}
