#pragma once
// Writes every level described under data/levels/ (*.level): its room files, its level file
// (".lev") and its object file (".LOB", which a level file cannot load without; it places no
// objects yet), and "default.lev" with "default.LOB" for the one level marked default.
#include "tools/contentbuilder/ContentWriter.h"

class TextureCatalogue;
struct LevelPlan;
struct RoomLayout;

#include <string>
#include <vector>

class LevelWriter : public ContentWriter {
public:
    explicit LevelWriter(const TextureCatalogue& catalogue) : catalogue_(catalogue) {}
    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // The text of the level file (".lev") of a resolved level.
    static std::string LevelFileText(const LevelPlan& level, const std::vector<RoomLayout>& rooms);

    // The text of its object file: every room with the objects standing on its floor.
    static std::string ObjectFileText(const LevelPlan& level);

    // Writes the room files, level file and object file of a parsed level; `file` names its
    // source in errors.
    void WritePlan(const LevelPlan& level, const std::string& file, RunFolder& out) const;

private:
    // Writes one level's files; returns whether it is the default level.
    bool WriteLevel(const std::filesystem::path& source, RunFolder& out);

    const TextureCatalogue& catalogue_;
};
