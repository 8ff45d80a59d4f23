#pragma once
// Writes the generated models of the run folder and the descriptions that show them: the
// soldier figure once per team ("Soldier50.zel", "Soldier100.zel", told apart by the texture of
// their uniforms) with the troop descriptions of each side, the destroyable crate that
// missions name as a target ("Crate.zel", "Crate.rof") and the door that closes a doorway
// ("Door.zel", "Door.rof").
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class SoldierFigure;
class TextureCatalogue;

class ModelWriter : public ContentWriter {
public:
    // A side's troop description file and the texture of its uniforms.
    struct Side {
        const char* description;
        const char* model;
        const char* uniform;
    };
    static const Side kSides[];
    static const int kSideCount;

    explicit ModelWriter(const TextureCatalogue& textures) : textures_(textures) {}

    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // The text of a troop description over a soldier model: one animation per animation code a
    // character takes standing, kneeling or prone.
    static std::string TroopText(const SoldierFigure& figure, const std::string& model);

private:
    // The texture list name of a catalogue texture; ZelError when the catalogue lacks it.
    std::string TextureName(const std::string& name) const;

    const TextureCatalogue& textures_;
};
