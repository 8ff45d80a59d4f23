// The description cache: every ".ROF" file is read once and shared by all its instances.
#include <algorithm>
#include <iterator>
#include <memory>
#include <thread>

#include "actors/ActorContext.h"
#include "actors/DestroyableDesc.h"
#include "actors/DoorDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/FileErrorText.h"
#include "core/InputFile.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/AssetCache.h"

namespace {

// The description of a Type value; null for an unknown one (compared exactly).
std::unique_ptr<ObjDesc> MakeDescription(const std::string& type, const fwini& ini,
                                         ActorContext& game) {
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

// Marks a description as being built on this thread for the time of its build. Descriptions
// that name each other (a troop whose weapon is the troop itself) would otherwise build each
// other without end: asking again for a name this thread is building is an error naming the
// files of the loop.
class AssetCache::BuildingDescription {
public:
    BuildingDescription(AssetCache& cache, const std::string& name) : cache_(cache) {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard<std::recursive_mutex> hold(cache_.lock_);
        auto& building = cache_.descriptionsBuilding_;
        auto first = std::find(building.begin(), building.end(), std::make_pair(self, name));
        if (first != building.end()) {
            std::string loop;
            for (auto it = first; it != building.end(); ++it) {
                if (it->first == self)
                    loop += DescriptionFileName(it->second) + " -> ";
            }
            throw ZelError("Descriptions name each other in a loop: " + loop +
                           DescriptionFileName(name) + ".");
        }
        building.emplace_back(self, name);
    }
    ~BuildingDescription() {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard<std::recursive_mutex> hold(cache_.lock_);
        auto& building = cache_.descriptionsBuilding_;
        // The entry of this build is the last one of this thread.
        for (auto it = building.rbegin(); it != building.rend(); ++it) {
            if (it->first == self) {
                building.erase(std::next(it).base());
                break;
            }
        }
    }
    BuildingDescription(const BuildingDescription&) = delete;
    BuildingDescription& operator=(const BuildingDescription&) = delete;

private:
    AssetCache& cache_;
};

namespace {

// How the texts of a description's own readers begin.
constexpr const char* kBadDescription = "Bad description";

}  // namespace

ObjDesc* AssetCache::GetDescription(const std::string& name) {
    if (ObjDesc* cached = FindDescription(name))
        return cached;

    // Built outside the lock: a troop reads its weapon and its model rooms meanwhile.
    const BuildingDescription building(*this, name);
    const std::string fileName = DescriptionFileName(name);
    InputFile file(fileName, std::ios_base::binary, InputFile::kMaxTextBytes);
    const fwini ini(file);
    std::string type;
    ini.GetString("Info", "Type", type, "");
    std::unique_ptr<ObjDesc> made;
    try {
        made = MakeDescription(type, ini, context_);
    } catch (const ZelError& error) {
        // A description's readers know its sections and keys, not its file; the errors of
        // what it names (its weapon, its models) name their own files.
        const std::string text = error.what();
        if (text.rfind(kBadDescription, 0) == 0)
            throw ZelError(NamingFile(fileName, text));
        throw;
    }
    if (!made)
        return nullptr;

    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Another thread built the same name meanwhile: keep the first one.
    auto [entry, added] = descriptions_.emplace(name, std::move(made));
    return entry->second.get();
}
