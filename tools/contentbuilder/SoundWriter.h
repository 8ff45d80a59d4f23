#pragma once
// The sounds of the run folder, generated: a short voice-like tone for every sampled answer that
// "AI.rsp" names (SOUNDRESPONSE), and the CD tracks "cdaudio/track01.wav" and
// "cdaudio/track02.wav" (a few seconds of music each).
#include "tools/contentbuilder/ContentWriter.h"

class SoundWriter : public ContentWriter {
public:
    void Write(const std::filesystem::path& data, RunFolder& out) override;
};
