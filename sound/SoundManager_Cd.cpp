// The CD track: played through the virtual disc, restarted from its start each time the timer
// marks its end.
#include "platform/audio/VirtualCd.h"
#include "sound/SoundManager.h"

// Track 0 only stops what is playing. The result is 0 in every case, so it does not tell whether
// the track started.
int SoundManager::PlayCdTrack(int track, int offsetMs) {
    if (cd_ == nullptr)
        return 0;
    if (cdTrack_ != 0)
        StopCd();
    cdTrack_ = track;
    if (track != 0) {
        if (!cd_->TrackInfo(track, trackStart_, trackEnd_))
            trackStart_ = trackEnd_ = 0;
        const uint32_t length = trackEnd_ - trackStart_;
        // A negative offset, or one past the end, starts the track from its beginning: with a
        // length of 180000, an offset of 200000 becomes 0, while 5000 leaves 175000 for the timer.
        uint32_t offset = offsetMs < 0 ? 0 : static_cast<uint32_t>(offsetMs);
        if (offset > length)
            offset = 0;
        RegisterCdTimer();
        const int playing = cd_->Play(trackStart_ + offset, trackEnd_);
        if (cdTimer_ >= 0 && playing == 1) {
            // Widened to 64 bits before multiplying, because more than 4294967 ms times 1000 would
            // overflow 32 bits.
            mixer_->SetTimerPeriod(cdTimer_, uint64_t{length - offset} * 1000);
            mixer_->StartTimer(cdTimer_);
        }
    }
    cdRestart_ = false;
    return 0;
}

void SoundManager::Update() {
    if (cdTrack_ == 0 || !cdRestart_)
        return;
    RegisterCdTimer();
    if (cd_ != nullptr && cd_->Play(trackStart_, trackEnd_) == 1) {
        if (cdTimer_ >= 0) {
            mixer_->SetTimerPeriod(cdTimer_, uint64_t{trackEnd_ - trackStart_} * 1000);
            mixer_->StartTimer(cdTimer_);
        }
    } else if (cdTimer_ >= 0) {
        // The restart failed: without a timer nothing sets the mark again, so the track stays
        // silent until the next PlayCdTrack.
        mixer_->ReleaseTimer(cdTimer_);
        cdTimer_ = -1;
    }
    cdRestart_ = false;
}

// Returns how far into the track it was, read before the disc stops: position 65000 in a track
// starting at 60000 gives 5000. Without a disc or a track it is 0.
int SoundManager::StopCd() {
    int position = 0;
    if (cd_ != nullptr && cdTrack_ != 0) {
        position = static_cast<int>(cd_->Position()) - static_cast<int>(trackStart_);
        cd_->Stop();
    }
    if (cdTimer_ >= 0) {
        mixer_->ReleaseTimer(cdTimer_);
        cdTimer_ = -1;
    }
    cdTrack_ = 0;
    cdRestart_ = false;
    return position;
}

void SoundManager::SetCdVolume(int volume) {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    if (cd_ != nullptr)
        cd_->SetVolume(volume);
}

int SoundManager::GetCdVolume() const {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    return cd_ == nullptr ? 0 : cd_->Volume();
}

void SoundManager::RegisterCdTimer() {
    if (cdTimer_ < 0)
        cdTimer_ = mixer_->RegisterTimer([this] { cdRestart_ = true; });
}
