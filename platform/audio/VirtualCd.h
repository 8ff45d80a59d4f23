#pragma once
// The CD drive of the game: a virtual disc whose track N is the file "cdaudio/trackNN.wav" of a
// folder, the tracks laid end to end in track order. Played through the mixer as music, which
// neither the master volume nor a released device silences.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace platform {

class VirtualCd {
public:
    static constexpr int kMaxTracks = 99;

    // The disc of folder/cdaudio; null when the folder holds no track file (no CD drive). A
    // track file that cannot be read counts as a track of length 0.
    static std::unique_ptr<VirtualCd> Open(Mixer& mixer, const std::string& folder);

    VirtualCd(Mixer& mixer, std::vector<std::string> trackFiles);
    ~VirtualCd();
    VirtualCd(const VirtualCd&) = delete;
    VirtualCd& operator=(const VirtualCd&) = delete;

    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    // Start and end of track (1 to TrackCount) on the disc in ms; false for no such track.
    bool TrackInfo(int track, uint32_t& startMs, uint32_t& endMs) const;
    // Plays from startMs on the disc to the end of the track holding it (endMs no later than
    // that). 1 when playing, 0 when nothing can play there.
    int Play(uint32_t startMs, uint32_t endMs);
    // The position on the disc in ms while a track plays, else where it stopped.
    uint32_t Position() const;
    void Stop();
    void SetVolume(int volume);
    int Volume() const { return volume_; }

private:
    struct Track {
        std::string file;
        uint32_t start = 0;
        uint32_t end = 0;
    };

    Mixer& mixer_;
    std::vector<Track> tracks_;
    SampleHandle sample_ = kNoSample;
    int playingTrack_ = 0;
    uint32_t stoppedAt_ = 0;
    int volume_ = Mixer::kMaxVolume;
};

}  // namespace platform
