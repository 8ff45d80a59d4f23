// Fuzzes the object descriptions: whatever a ".ROF" text holds, each kind is either built from
// it or refused with ZelError, and a built one answers every draw, time, box and hit request.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
#include "core/Matrix.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "frame/Game.h"
#include "fuzz/FuzzGame.h"
#include "render/NavParameters.h"
#include "stream/BlockObject.h"
#include "tests/support/RecordingRenderer.h"
#include "world/CollisionHit.h"

namespace {

using fuzzinput::Check;

// One game for the whole run, with the model room and a weapon in its caches; the folder is
// emptied again once they are read, so any other file name fails to open.
struct World {
    World() : game(fuzzinput::MakeGameWithCube("rof", 5)) {
        // MakeGameWithCube has already entered the working folder and loaded the model, so this
        // relative name lands there and both files can go once GetDescription has read the weapon.
        fuzzinput::WriteFile("GUN.ROF", "[Info]\nType=Weapon\n");
        Check(game->Assets().GetDescription("gun.rof") != nullptr);
        std::filesystem::remove("GUN.ROF");
        std::filesystem::remove("cube.zel");
    }

    std::unique_ptr<Game> game;
};

// The number alone picks the class, whatever Type the text gives, so one input goes through all
// six constructors. The default case takes kind 5; a new kind needs its own case and a higher loop
// bound in LLVMFuzzerTestOneInput.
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

// Runs outside the try that guards Make, so a ZelError from any call here but GetAnimBox goes
// uncaught and ends the run.
void Exercise(ObjDesc& desc, int code) {
    RecordingRenderer renderer;
    renderer.SetFrameTime(1900);
    desc.Draw(renderer, Matrix(), 0);
    auto* animated = dynamic_cast<AnimObjDesc*>(&desc);
    if (animated == nullptr)
        return;
    for (int n = 1; n <= animated->GetAnimCount(); ++n) {
        const AnimRecord& anim = animated->GetAnim(n);
        // The five-frame model lasts 500 ms, so these times take in its start, a point inside, one
        // past the end, a negative one and both int extremes, where plain arithmetic could
        // overflow.
        for (int32_t t : {0, 1, 1900, -7, INT_MAX, INT_MIN}) {
            animated->DrawFrameTime(anim, t);
            animated->TestFrameTime(anim, t);
        }
    }
    for (int c : {code, 1, 0x11000, 0x420}) {
        animated->DrawAnim(renderer, Matrix(), 0, c, -5);
        animated->GetAnimLength(c);
        Vertex3 point, normal;
        // The segment runs straight down through the model's centre at x = y = 1, from above its
        // highest frame to below its lowest.
        animated->SegmentHitAnim(250, c, {1, 1, 50}, {1, 1, -50}, Matrix(), &point, &normal);
        animated->SegmentHit(250, c, {1, 1, 50}, {1, 1, -50}, &point, &normal);
        CollisionHit hit;
        hit.distance = CollisionHit::kNoContact;
        animated->SweptBoxHitAnim(250, c, BBox({-1, -1, 10}, {1, 1, 12}), {0, 0, -20},
                                  NavParameters{}.floorCos, hit, Matrix());
        // A box must be had exactly when there are rooms. Check traps rather than throws, so a
        // failure inside the try can't pass for the ZelError.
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
            // Refusal is a valid outcome, and the remaining kinds still get the same text.
            continue;
        }
        Exercise(*desc, code);
    }
    return 0;
}
