// Fuzzes the object descriptions: whatever a ".ROF" text holds, each kind is either built from
// it or refused with ZelError, and a built one answers every draw, time, box and hit request.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actors/DestroyableDesc.h"
#include "actors/DoorDesc.h"
#include "actors/ImpactDesc.h"
#include "actors/LaserDesc.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "fuzz/CubeModel.h"
#include "render/NavParameters.h"
#include "stream/BlockObject.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/RecordingRenderer.h"
#include "world/BoneAnim.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/MeshSequence.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// One game for the whole run. The model room and a weapon are read into its caches from a
// folder that is gone again once they are; any other file name fails to open.
struct World {
    World() {
        const std::filesystem::path home = std::filesystem::current_path();
        const auto dir =
            std::filesystem::temp_directory_path() / ("zel-fuzz-rof-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        setenv("ZEL_NO_DIALOGS", "1", 1);
        fuzzinput::WriteCubeModel(5);
        std::ofstream("GUN.ROF", std::ios::binary) << "[Info]\nType=Weapon\n";
        game = std::make_unique<Game>();
        Check(game->Assets().LoadRoomFile("cube.zel") != nullptr);
        Check(game->Assets().GetDescription("gun.rof") != nullptr);
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }

    std::unique_ptr<Game> game;
};

std::unique_ptr<ObjDesc> Make(int kind, const fwini& ini, Game& game) {
    switch (kind) {
        case 0:
            return std::make_unique<TroopDesc>(ini, game);
        case 1:
            return std::make_unique<WeaponDesc>(ini, game);
        case 2:
            return std::make_unique<DoorDesc>(ini, game);
        case 3:
            return std::make_unique<DestroyableDesc>(ini, game);
        case 4:
            return std::make_unique<LaserDesc>(ini, game);
        default:
            return std::make_unique<ImpactDesc>(ini, game);
    }
}

void Exercise(ObjDesc& desc, int code) {
    RecordingRenderer renderer;
    renderer.SetFrameTime(1900);
    desc.Draw(renderer, Matrix(), 0);
    auto* animated = dynamic_cast<AnimObjDesc*>(&desc);
    if (animated == nullptr)
        return;
    for (int n = 1; n <= animated->GetAnimCount(); ++n) {
        const AnimRecord& anim = animated->GetAnim(n);
        for (int32_t t : {0, 1, 1900, -7, INT_MAX, INT_MIN}) {
            animated->DrawFrameTime(anim, t);
            animated->TestFrameTime(anim, t);
        }
    }
    for (int c : {code, 1, 0x11000, 0x420}) {
        animated->DrawAnim(renderer, Matrix(), 0, c, -5);
        animated->GetAnimLength(c);
        Vertex3 point, normal;
        animated->SegmentHitAnim(250, c, {1, 1, 50}, {1, 1, -50}, Matrix(), &point, &normal);
        animated->SegmentHit(250, c, {1, 1, 50}, {1, 1, -50}, &point, &normal);
        CollisionHit hit;
        hit.distance = CollisionHit::kNoContact;
        animated->SweptBoxHitAnim(250, c, BBox({-1, -1, 10}, {1, 1, 12}), {0, 0, -20},
                                  NavParameters{}.floorCos, hit, Matrix());
        try {
            animated->GetAnimBox(c);
            Check(animated->GetRoomCount() > 0);
        } catch (const ZelError&) {
            Check(animated->GetRoomCount() == 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    const fwini ini(in);
    const int code = ini.GetInt("Probe", "Code", 0);
    for (int kind = 0; kind < 6; ++kind) {
        std::unique_ptr<ObjDesc> desc;
        try {
            desc = Make(kind, ini, *world.game);
        } catch (const ZelError&) {
            continue;
        }
        Exercise(*desc, code);
    }
    return 0;
}
