#pragma once
// Writes the generated models of the run folder and the descriptions that show them: the
// soldier figure once per team ("Soldier50.zel", "Soldier100.zel", told apart by the texture of
// their uniforms) with the troop descriptions of each side, the destroyable crate that
// missions name as a target ("Crate.zel", "Crate.rof") and the door that closes a doorway
// ("Door.zel", "Door.rof").
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class TextureCatalogue;

class ModelWriter : public ContentWriter {
public:
    explicit ModelWriter(const TextureCatalogue& textures) : textures_(textures) {}

    void Write(const std::filesystem::path& data, RunFolder& out) override;

private:
    // The texture list name of a catalogue texture; ZelError when the catalogue lacks it.
    std::string TextureName(const std::string& name) const;

    const TextureCatalogue& textures_;
};
