/*
 * Presents a folder of WAV files as one disc with a continuous time line in milliseconds. The
 * constructor lays out the tracks from their decoded lengths, and Play maps a disc time to a track
 * and an offset in it, then plays that track as a mixer sample. While sample_ is set, Position is
 * worked out from the mixer; after Stop it comes from the saved stoppedAt_.
 */
#include "platform/audio/VirtualCd.h"

#include <cstdio>
#include <filesystem>

#include "core/DataFileName.h"

namespace platform {

std::unique_ptr<VirtualCd> VirtualCd::Open(Mixer& mixer, const std::string& folder) {
    std::vector<std::string> files;
    int last = 0;
    for (int track = 1; track <= kMaxTracks; ++track) {
        char name[32];
        std::snprintf(name, sizeof name, "cdaudio/track%02d.wav", track);
        const std::string path = DataFileName::ForInput(folder + "/" + name);
        std::error_code error;
        const bool exists = std::filesystem::is_regular_file(path, error);
        // Missing tracks keep an empty entry so that the index still gives the track number. With
        // only tracks 2 and 5 present the disc has 5 tracks, and 1, 3 and 4 have length 0.
        files.push_back(exists ? path : std::string());
        if (exists)
            last = track;
    }
    if (last == 0)
        return nullptr;
    files.resize(static_cast<size_t>(last));
    return std::make_unique<VirtualCd>(mixer, std::move(files));
}

// Each file is decoded here just for its length and dropped again; Play loads it anew. Lengths of
// 3000 ms, none and 2000 ms give the tracks 0-3000, 3000-3000 and 3000-5000.
VirtualCd::VirtualCd(Mixer& mixer, std::vector<std::string> trackFiles) : mixer_(mixer) {
    uint32_t at = 0;
    for (std::string& file : trackFiles) {
        Track track;
        track.start = at;
        if (!file.empty()) {
            std::string error;
            if (auto pcm = PcmBuffer::LoadWav(file, error))
                at += pcm->LengthMs();
        }
        track.end = at;
        track.file = std::move(file);
        tracks_.push_back(std::move(track));
    }
}

VirtualCd::~VirtualCd() {
    Stop();
}

bool VirtualCd::TrackInfo(int track, uint32_t& startMs, uint32_t& endMs) const {
    if (track < 1 || track > TrackCount())
        return false;
    startMs = tracks_[static_cast<size_t>(track - 1)].start;
    endMs = tracks_[static_cast<size_t>(track - 1)].end;
    return true;
}

// Whatever was playing stops first, even when the result is 0.
int VirtualCd::Play(uint32_t startMs, uint32_t endMs) {
    Stop();
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Track& track = tracks_[i];
        // A track holds its start but not its end, so one of length 0 never matches: in the layout
        // 0-3000, 3000-3000, 3000-5000, a start of 3000 picks track 3. endMs only rules out an
        // empty range.
        if (startMs < track.start || startMs >= track.end || endMs <= startMs)
            continue;
        std::string error;
        auto pcm = PcmBuffer::LoadWav(track.file, error);
        sample_ = mixer_.AllocateSample();
        if (pcm == nullptr || sample_ == kNoSample || !mixer_.SetSampleData(sample_, pcm)) {
            mixer_.ReleaseSample(sample_);
            sample_ = kNoSample;
            return 0;
        }
        mixer_.SetSampleMusic(sample_, true);
        mixer_.SetSampleVolume(sample_, volume_);
        {
            // Starting rewinds the sample: the offset follows at once, before the next mix.
            std::lock_guard<std::recursive_mutex> hold(mixer_.Mutex());
            mixer_.StartSample(sample_);
            mixer_.SetSampleMsPosition(sample_, startMs - track.start);
        }
        playingTrack_ = static_cast<int>(i) + 1;
        return 1;
    }
    return 0;
}

uint32_t VirtualCd::Position() const {
    if (sample_ == kNoSample)
        return stoppedAt_;
    const Track& track = tracks_[static_cast<size_t>(playingTrack_ - 1)];
    // A finished sample stays allocated until Stop, and the track's end is reported for it.
    if (mixer_.Status(sample_) == SampleStatus::kDone)
        return track.end;
    return track.start + mixer_.SampleMsPosition(sample_);
}

void VirtualCd::Stop() {
    if (sample_ == kNoSample)
        return;
    // Position needs the sample and the playing track, so it is read before both are cleared.
    stoppedAt_ = Position();
    mixer_.ReleaseSample(sample_);
    sample_ = kNoSample;
    playingTrack_ = 0;
}

void VirtualCd::SetVolume(int volume) {
    // The clamped volume is kept without a sample too, and the next Play applies it.
    volume_ = volume < 0 ? 0 : (volume > Mixer::kMaxVolume ? Mixer::kMaxVolume : volume);
    if (sample_ != kNoSample)
        mixer_.SetSampleVolume(sample_, volume_);
}

}  // namespace platform
