#pragma once
// The nav files ("NDS") of the demo levels: every room file of every level gets the net that a
// level load would build for it with the run folder's preferences, written by the game's own
// nav-file writer and stamped with its room file and those preferences, so that a load reads
// the nets instead of building them (and builds again when a file has gone stale). Beside each
// nav file the floor file ("FLR") of the same room file keeps the floors the nets were built on,
// stamped likewise. Runs after the levels and the preferences are in the run folder.
#include "tools/contentbuilder/ContentWriter.h"

class NavFileWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;
};
