#pragma once
// Copies every file under data/files/ into the run folder as it is, keeping its path: the
// ini-form files the game reads as text ("Preferences.ini", "GameKeys.ini", ...).
#include "tools/contentbuilder/ContentWriter.h"

class FileCopyWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;
};
