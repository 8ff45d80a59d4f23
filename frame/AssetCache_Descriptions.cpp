// The description cache: every ".ROF" file is read once and shared by all its instances.
#include <memory>

#include "actors/DestroyableDesc.h"
#include "actors/DoorDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/InputFile.h"
#include "core/fwini.h"
#include "frame/AssetCache.h"

namespace {

// The description of a Type value; null for an unknown one (compared exactly).
std::unique_ptr<ObjDesc> MakeDescription(const std::string& type, const fwini& ini, Game& game) {
    if (type == "Troop")
        return std::make_unique<TroopDesc>(ini, game);
    if (type == "Laser")
        return std::make_unique<LaserDesc>(ini, game);
    if (type == "Weapon")
        return std::make_unique<WeaponDesc>(ini, game);
    if (type == "Door")
        return std::make_unique<DoorDesc>(ini, game);
    if (type == "Destroyable")
        return std::make_unique<DestroyableDesc>(ini, game);
    if (type == "Impact")
        return std::make_unique<ImpactDesc>(ini, game);
    return nullptr;
}

}  // namespace

ObjDesc* AssetCache::GetDescription(const std::string& name) {
    if (ObjDesc* cached = FindDescription(name))
        return cached;

    // Built outside the lock: a troop reads its weapon and its model rooms meanwhile.
    const std::string fileName = DescriptionFileName(name);
    InputFile file(fileName);
    const fwini ini(file);
    std::string type;
    ini.GetString("Info", "Type", type, "");
    std::unique_ptr<ObjDesc> made = MakeDescription(type, ini, game_);
    if (!made)
        return nullptr;

    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Another thread built the same name meanwhile: keep the first one.
    auto [entry, added] = descriptions_.emplace(name, std::move(made));
    return entry->second.get();
}
