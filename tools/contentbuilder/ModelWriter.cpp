/*
 * Builds the soldier, crate, door and weapon models in memory, serialises each one as a room and
 * writes it with a text description. Each model gets a drawable list of its own, which ModelBytes
 * takes over, and texture names that TextureName has resolved through the catalogue. The crate and
 * weapons leave the portal list empty, while the door supplies portals and the weapons a camera
 * placement.
 */
#include "tools/contentbuilder/ModelWriter.h"

#include <memory>
#include <sstream>
#include <vector>

#include "core/Matrix.h"
#include "core/ZelError.h"
#include "tools/contentbuilder/CrateModel.h"
#include "tools/contentbuilder/DoorModel.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SoldierFigure.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "tools/contentbuilder/WeaponModel.h"
#include "world/BoneAnim.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/TextureList.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace fs = std::filesystem;

namespace {

// A side's troop description file, its model and the texture of its uniforms.
struct Side {
    const char* description;
    const char* model;
    const char* uniform;
};

// Two descriptions may name the same model, as the first two rows do; such rows must also agree on
// the uniform, since the model is written just once, with the uniform of the first row.
const Side kSides[] = {
    {"Trooper.rof", "Soldier50.zel", "TEAM50"},
    {"VXA_NCO.rof", "Soldier50.zel", "TEAM50"},
    {"Raider.rof", "Soldier100.zel", "TEAM100"},
};

constexpr const char* kSkinTextureFile = "SKIN";
constexpr const char* kRifleTextureFile = "GUNMETAL";

// A room used as a model: its meshes, no lights (drawn at full brightness), and the portal
// a door model is placed by.
std::string ModelBytes(std::unique_ptr<DrawableList> objects, std::vector<std::string> textures,
                       std::unique_ptr<DrawableList> portals = std::make_unique<DrawableList>(),
                       const Matrix& camera = Matrix()) {
    // The room takes over the lists moved into it, so a caller can't use its list again after the
    // call.
    const ZelRoom model(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, camera),
                        std::make_unique<TextureList>(std::move(textures)), std::move(portals),
                        std::make_unique<LightmapList>(), std::make_unique<DrawableList>());
    std::ostringstream bytes(std::ios::binary);
    model.Write(bytes);
    return bytes.str();
}

}  // namespace

std::string ModelWriter::TextureName(const std::string& name) const {
    const TexturePlan* plan = textures_.Find(name);
    if (plan == nullptr) {
        throw ZelError("The texture catalogue has no texture " + name + " for the models");
    }
    // The name looked up in the catalogue and the name stored in a model's texture list are
    // separate things: callers pass the first and get the second.
    return plan->ListName();
}

void ModelWriter::Write(const fs::path& /*data*/, RunFolder& out) {
    const SoldierFigure figure;
    for (const Side& side : kSides) {
        // Trooper.rof writes Soldier50.zel; VXA_NCO.rof then finds it in the folder and adds just
        // its description. Raider.rof names Soldier100.zel, which gets a file of its own.
        if (!out.Has(side.model)) {
            auto objects = std::make_unique<DrawableList>();
            objects->Append(figure.MakeMesh());
            out.WriteFile(side.model,
                          ModelBytes(std::move(objects),
                                     {TextureName(side.uniform), TextureName(kSkinTextureFile),
                                      TextureName(kRifleTextureFile)}),
                          "the soldier figure");
        }
        out.WriteFile(side.description, figure.DescriptionText(side.model), "the soldier figure");
    }
    auto crate = std::make_unique<DrawableList>();
    crate->Append(CrateModel::MakeMesh());
    out.WriteFile(CrateModel::kModelFile,
                  ModelBytes(std::move(crate), {TextureName(CrateModel::kTexture)}), "the crate");
    out.WriteFile(CrateModel::kDescriptionFile, CrateModel::DescriptionText(), "the crate");
    auto door = std::make_unique<DrawableList>();
    door->Append(DoorModel::MakeMesh());
    // The door passes portals as well, and keeps the default camera matrix.
    out.WriteFile(
        DoorModel::kModelFile,
        ModelBytes(std::move(door), {TextureName(DoorModel::kTexture)}, DoorModel::MakePortals()),
        "the door");
    out.WriteFile(DoorModel::kDescriptionFile, DoorModel::DescriptionText(), "the door");
    // The weapons, each drawn in the first-person view from its own model's camera.
    std::vector<std::string> weaponTextures;
    // The names are resolved once, and each weapon's model gets a copy of the whole list in the
    // order of kTextures.
    for (const char* texture : WeaponModel::kTextures) {
        weaponTextures.push_back(TextureName(texture));
    }
    for (const WeaponModel::Weapon& weapon : WeaponModel::Weapons()) {
        auto objects = std::make_unique<DrawableList>();
        objects->Append(WeaponModel::MakeMesh(weapon.look));
        // The empty portal list equals the default; it is spelled out because the camera argument
        // comes after it.
        out.WriteFile(weapon.model,
                      ModelBytes(std::move(objects), weaponTextures,
                                 std::make_unique<DrawableList>(), WeaponModel::CameraPlacement()),
                      "the weapon models");
        out.WriteFile(weapon.description, WeaponModel::DescriptionText(weapon),
                      "the weapon models");
    }
}
