#pragma once
// Writes the AI's files of the run folder: every mission AI file of data/missions/ ("<level
// base>.RAI", the default level's also as "default.RAI"), each checked against its level, the
// rosters and "Objects.ini" of data/files/ before it is written. The rosters, "Objects.ini",
// "AI.rsp" and "AI.ini" must have every section where the game's reader finds it.
#include "tools/contentbuilder/ContentWriter.h"

class MissionWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;
};
