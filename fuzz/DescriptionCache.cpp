// Fuzzes the description cache: the input's parts are the files "A.ROF" to "D.ROF". Whatever
// they hold, asking for "a.rof" builds the kind its [Info] Type names (or nothing for another
// Type) or throws ZelError, and the descriptions it links to (a troop's weapon, a weapon's
// bullet, a bolt's impact, an impact's shards) come from the same cache, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/AnimObjDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/AssetCache.h"
#include "frame/Game.h"
#include "fuzz/FuzzGame.h"
#include "fuzz/FuzzInput.h"

namespace {

using fuzzinput::Check;

// One game for the whole run, its room cache holding "cube.zel"; the working folder holds the
// description files of the input.
struct World {
    World() : game(fuzzinput::MakeGameWithCube("rofcache", 3)) {
        std::filesystem::remove("cube.zel");
    }

    std::unique_ptr<Game> game;
};

// The description of a name from the cache, or null when it cannot be had.
ObjDesc* Lookup(Game& game, const std::string& name) {
    try {
        ObjDesc* desc = game.Assets().GetDescription(name);
        Check(desc == nullptr || game.Assets().FindDescription(name) == desc);
        return desc;
    } catch (const ZelError&) {
        Check(game.Assets().FindDescription(name) == nullptr);
        return nullptr;
    }
}

// Follows the links of a description as the game does when it arms, fires and hits.
void FollowLinks(Game& game, const ObjDesc* desc, int depth) {
    if (desc == nullptr || depth > 6) {
        return;
    }
    if (desc->GetType() == kDescTroop) {
        const WeaponDesc* weapon = static_cast<const TroopDesc*>(desc)->GetWeaponDesc();
        Check(weapon == nullptr || weapon->GetType() == kDescWeapon);
        FollowLinks(game, weapon, depth + 1);
    }
    if (const auto* animated = dynamic_cast<const AnimObjDesc*>(desc)) {
        FollowLinks(game, Lookup(game, animated->GetBulletFile()), depth + 1);
    }
    if (desc->GetType() == kDescLaser) {
        const auto* bolt = static_cast<const LaserDesc*>(desc);
        if (bolt->HasImpact()) {
            FollowLinks(game, Lookup(game, bolt->GetImpactFile()), depth + 1);
        }
    }
    if (desc->GetType() == kDescImpact) {
        const auto* impact = static_cast<const ImpactDesc*>(desc);
        for (int i = 0; i < impact->GetShardTypeCount() && i < 8; ++i) {
            FollowLinks(game, Lookup(game, impact->GetShardTypeName(i)), depth + 1);
        }
    }
}

// The kind the cache makes of an [Info] Type; 0 for a Type it makes nothing of.
int KindOfType(const std::string& text) {
    std::istringstream in(text, std::ios::binary);
    const fwini ini(in);
    std::string type;
    ini.GetString("Info", "Type", type, "");
    const std::pair<const char*, int> kinds[] = {{"Troop", kDescTroop},
                                                 {"Laser", kDescLaser},
                                                 {"Weapon", kDescWeapon},
                                                 {"Door", kDescDoor},
                                                 {"Destroyable", kDescDestroyable},
                                                 {"Impact", kDescImpact}};
    for (const auto& [name, kind] : kinds) {
        if (type == name) {
            return kind;
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static World world;
    const std::vector<std::string> files = fuzzinput::SplitParts(data, size, 4);
    const char* names[] = {"A.ROF", "B.ROF", "C.ROF", "D.ROF"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        fuzzinput::WriteFile(names[i], files[i]);
    }
    Game& game = *world.game;
    ObjDesc* first = Lookup(game, "a.rof");
    if (first != nullptr) {
        Check(first->GetType() == KindOfType(files[0]));
        Check(Lookup(game, "a.rof") == first);
        FollowLinks(game, first, 0);
    }
    game.Assets().FreeDescriptions();
    return 0;
}
