// Channels: picking and stealing, positions from the listener, stopping, and the end of samples
// on the mixer's thread.
#include <algorithm>
#include <cmath>

#include "sound/Sound.h"
#include "sound/SoundManager.h"

using platform::kNoSample;
using platform::SampleHandle;

int SoundManager::VolumeFor(const Vertex3& point, double range) const {
    const double d = listener_.Distance(point);
    double volume = 127.0;
    if (d <= 1.0)
        return 127;
    if (d > range) {
        volume = 127.0 * 0.25 * range / d;
    } else {
        const double k = -0.75 / (range - 1.0);
        volume = 127.0 * (d * k + 1.0 - k);
    }
    return static_cast<int>(std::floor(volume));
}

int SoundManager::PanFor(const Vertex3& point) const {
    const Vertex3 towards = (point - listener_).Normalize();
    const double side = static_cast<double>(towards.Dot(earAxis_));
    return static_cast<int>(std::floor((side + 1.0) * (119 - 8) * 0.5 + 8.0));
}

int SoundManager::PickChannel(int volume, int flags) {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    for (int k = 0; k < channelLimit_; ++k) {
        if (channels_[static_cast<size_t>(k)].sample == kNoSample)
            return k;
    }
    // All busy: the quietest stealable channel (the last of equally quiet ones).
    int min = 127;
    int best = kNone;
    bool uniform = true;
    for (int k = 0; k < channelLimit_; ++k) {
        const Channel& channel = channels_[static_cast<size_t>(k)];
        if (!channel.stealable)
            continue;
        const int v = mixer_->SampleVolume(channel.sample);
        if (v == min) {
            best = k;
            continue;
        }
        if (k > 0)
            uniform = false;
        if (v < min) {
            min = v;
            best = k;
        }
    }
    int candidate = best;
    if (best != kNone && uniform && volume >= min) {
        // Equally loud: the one furthest into its sample; none when all have just started.
        candidate = kNone;
        size_t furthest = 0;
        for (int k = 0; k < channelLimit_; ++k) {
            const Channel& channel = channels_[static_cast<size_t>(k)];
            if (!channel.stealable)
                continue;
            const size_t position = mixer_->SamplePosition(channel.sample);
            if (position > furthest) {
                furthest = position;
                candidate = k;
            }
        }
    }
    if (candidate == kNone)
        return kNone;
    const bool allowed =
        ((flags & kStealIfLouder) != 0 && volume >= min) || (flags & kStealAlways) != 0;
    if (!allowed)
        return kNone;
    EndEarly(channels_[static_cast<size_t>(candidate)].sample);
    return candidate;
}

void SoundManager::EndEarly(SampleHandle sample) {
    mixer_->FinishSample(sample);
}

void SoundManager::SampleDone(Sound& sound, int slot, int channel, SampleHandle sample) {
    // Runs on the mixer's thread with its lock held, or under that lock from EndEarly. The
    // sound outlives its samples: it ends them all before it goes.
    --activeCount_;
    SampleHandle& instance = sound.instances_[static_cast<size_t>(slot)];
    if (instance == sample)
        instance = kNoSample;
    Channel& record = channels_[static_cast<size_t>(channel)];
    if (record.sample == sample) {
        record.sample = kNoSample;
        record.objectId = -1;
    }
    mixer_->ReleaseSample(sample);
}

SampleHandle SoundManager::ChannelSample(int channel) const {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    if (channel < 0 || channel >= static_cast<int>(channels_.size()))
        return kNoSample;
    return channels_[static_cast<size_t>(channel)].sample;
}

void SoundManager::Reposition(Channel& channel, int32_t time) {
    int volume = 127;
    int pan = platform::Mixer::kCentrePan;
    if (channel.kind != ChannelKind::kPlain) {
        Vertex3 position;
        // A followed object that is gone leaves the sound where it last was.
        if (channel.kind == ChannelKind::kFollowing && locator_ &&
            locator_(channel.objectId, time, position))
            channel.point = position;
        volume = VolumeFor(channel.point, channel.range);
        if (channel.stereo)
            pan = PanFor(channel.point);
    }
    mixer_->SetSampleVolume(channel.sample, volume);
    mixer_->SetSamplePan(channel.sample, pan);
}

void SoundManager::UpdateListener(const Vertex3& position, const Vertex3& earAxis, int32_t time) {
    // Rooms also start their ambience from the level-load thread, and read the listener under
    // this lock.
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    listener_ = position;
    earAxis_ = earAxis;
    for (int k = 0; k < channelLimit_; ++k) {
        Channel& channel = channels_[static_cast<size_t>(k)];
        if (channel.sample != kNoSample)
            Reposition(channel, time);
    }
}

void SoundManager::StopChannelsOf(int32_t objectId) {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    for (Channel& channel : channels_) {
        if (channel.sample != kNoSample && channel.kind == ChannelKind::kFollowing &&
            channel.objectId == objectId)
            EndEarly(channel.sample);
    }
}

void SoundManager::StopAll() {
    std::lock_guard<std::recursive_mutex> hold(mixer_->Mutex());
    for (Channel& channel : channels_) {
        if (channel.sample != kNoSample)
            EndEarly(channel.sample);
    }
}
