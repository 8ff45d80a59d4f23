#pragma once
// The sounds of the run folder, generated: a file for every sound that the content written
// before it names, each of its kind so that they sound distinct:
//   - descriptions (".rof"): [Sounds] Arrive, Shoot, Ricochet and Impact, and the Sound key of
//     each numbered animation section (doors, weapons);
//   - levels (".lev"): the AmbientSound of each room, a seamless loop;
//   - "AI.rsp": the sampled answers (SOUNDRESPONSE), and the missions (".RAI"): the call
//     signs' sound nicks (SOUNDNICK), short voice-like tones;
// and the CD tracks "cdaudio/track01.wav" and "cdaudio/track02.wav" (a few seconds of music).
#include <map>
#include <string>

#include "tools/contentbuilder/ContentWriter.h"

class SoundWriter : public ContentWriter {
public:
    enum class Kind { kVoice, kAmbience, kShot, kRicochet, kImpact, kArrival, kAnimation };

    void Write(const std::filesystem::path& data, RunFolder& out) override;

    // Every sound the files under folder name, by file name, with the kind of its first use.
    static std::map<std::string, Kind> NamedSounds(const std::filesystem::path& folder);
};
