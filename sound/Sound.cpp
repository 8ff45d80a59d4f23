/*
 * Loads a WAV file once and plays it several times over at once, up to a fixed number of
 * instances. The play calls all end in Start, which ties together a slot of instances_, a channel
 * of the manager and a mixer sample, and registers a callback for the sample's end. PlayAt,
 * PlayFollowing and PlayAttached build on one another to add a place in the world. They nest while
 * holding the mixer's mutex, so it has to be recursive.
 */
#include "sound/Sound.h"

#include <fstream>
#include <iterator>

#include "core/DataFileName.h"
#include "core/InputFile.h"
#include "core/Location4D.h"
#include "core/ZelError.h"
#include "sound/SoundManager.h"

using platform::kNoSample;
using platform::SampleHandle;

// At least one slot is made, since PickInstance reads instances_[0] without a check. An unreadable
// file throws, but one that is read and cannot be decoded leaves pcm_ null, and the sound then
// stays silent.
Sound::Sound(const std::string& name, SoundManager& manager, int instances)
    : instances_(static_cast<size_t>(instances < 1 ? 1 : instances), kNoSample), manager_(manager) {
    const std::string path = DataFileName::ForInput(name);
    // A FIFO or device would block the read or never end it.
    const std::string problem = InputFile::Problem(path);
    if (!problem.empty())
        throw ZelError("Can't open file for input: " + name + " (" + problem + ")");
    std::vector<char> image;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw ZelError("Sound not found: " + name + ".");
        image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad())
            throw ZelError("Sound not found: " + name + ".");
    } catch (const ZelError&) {
        throw;
    } catch (const std::exception&) {
        // A read that fails inside the stream (no memory for it, say) is a sound that cannot
        // be read, like any other.
        throw ZelError("Sound not found: " + name + ".");
    }
    fileSize_ = image.size();
    std::string error;
    pcm_ = platform::PcmBuffer::DecodeWav(image.data(), image.size(), error);
    if (pcm_ != nullptr)
        length_ = static_cast<int>(pcm_->LengthMs());
}

Sound::~Sound() {
    // The end callbacks hold a pointer to this object, so its samples must not outlive it.
    Stop();
}

void Sound::Stop() {
    std::lock_guard<std::recursive_mutex> hold(manager_.mixer_->Mutex());
    for (SampleHandle sample : instances_) {
        if (sample != kNoSample)
            manager_.EndEarly(sample);
    }
}

// Gives a free slot if there is one, else tries to take over a playing one. Volumes 80, 60, 60
// choose slot 1. With all at 80 and a new volume of 90, the sample positions decide instead.
int Sound::PickInstance(int volume, int flags) {
    platform::Mixer& mixer = *manager_.mixer_;
    std::lock_guard<std::recursive_mutex> hold(mixer.Mutex());
    for (size_t j = 0; j < instances_.size(); ++j) {
        if (instances_[j] == kNoSample)
            return static_cast<int>(j);
    }
    // All playing: the quietest (the first of equally quiet ones), or when all are equally
    // loud and the new one is no quieter, the one furthest into its sample.
    int min = mixer.SampleVolume(instances_[0]);
    size_t best = 0;
    bool uniform = true;
    for (size_t j = 1; j < instances_.size(); ++j) {
        const int v = mixer.SampleVolume(instances_[j]);
        if (v == min)
            continue;
        uniform = false;
        if (v < min) {
            min = v;
            best = j;
        }
    }
    if (uniform && volume >= min) {
        size_t furthest = mixer.SamplePosition(instances_[0]);
        for (size_t j = 1; j < instances_.size(); ++j) {
            const size_t position = mixer.SamplePosition(instances_[j]);
            if (position > furthest) {
                furthest = position;
                best = j;
            }
        }
    }
    // kStealIfLouder also accepts equal volume. Against a quietest sample of 60, a new 60 gets the
    // slot and a new 50 is refused, unless kStealAlways is set.
    const bool allowed = ((flags & SoundManager::kStealIfLouder) != 0 && volume >= min) ||
                         (flags & SoundManager::kStealAlways) != 0;
    if (!allowed)
        return SoundManager::kNone;
    manager_.EndEarly(instances_[best]);
    return static_cast<int>(best);
}

int Sound::Start(int flags, int volume, int pan) {
    platform::Mixer& mixer = *manager_.mixer_;
    // A file that could not be decoded never plays, and takes nothing from other sounds.
    if (mixer.MasterVolume() <= 0 || volume < 1 || pcm_ == nullptr)
        return SoundManager::kNone;
    // Held from the choice of slot until the sample starts, so that no other thread under this
    // mutex can take the same slot or channel in between.
    std::lock_guard<std::recursive_mutex> hold(mixer.Mutex());
    const int slot = PickInstance(volume, flags);
    if (slot == SoundManager::kNone)
        return SoundManager::kNone;
    const int channel = manager_.PickChannel(volume, flags);
    if (channel == SoundManager::kNone)
        return SoundManager::kNone;
    const SampleHandle sample = mixer.AllocateSample();
    if (sample == kNoSample)
        return SoundManager::kNone;
    if (!mixer.SetSampleData(sample, pcm_)) {
        mixer.ReleaseSample(sample);
        return SoundManager::kNone;
    }
    // Slot and channel are filled in only now that the sample has its data, so the failures above
    // leave no record of a sample that never starts.
    instances_[static_cast<size_t>(slot)] = sample;
    SoundManager::Channel& record = manager_.channels_[static_cast<size_t>(channel)];
    // Wipes the kind, point and object id of the channel's previous sound, which a plain Play
    // would otherwise inherit.
    record = SoundManager::Channel{};
    record.sample = sample;
    record.stealable = (flags & SoundManager::kKeep) == 0;
    auto done = [this, slot, channel](SampleHandle ended) {
        manager_.SampleDone(*this, slot, channel, ended);
    };
    // A pointer and two ints come to 16 bytes with 8-byte pointers, exactly the limit; one more
    // capture would stop the build.
    static_assert(sizeof(done) <= 2 * sizeof(void*), "kept inside the std::function");
    // Registered before the start, so that even a very short sample cannot end unnoticed.
    mixer.RegisterEndCallback(sample, done);
    ++manager_.activeCount_;
    mixer.SetSampleVolume(sample, volume);
    mixer.SetSamplePan(sample, pan);
    mixer.SetSampleLoopCount(sample, (flags & SoundManager::kLoop) != 0 ? 0 : 1);
    mixer.StartSample(sample);
    return channel;
}

int Sound::Play(int flags) {
    return Start(flags, 127, platform::Mixer::kCentrePan);
}

int Sound::PlayAt(const Vertex3& point, int flags, bool stereo, double range) {
    // The listener is read under the lock that its updates take.
    std::lock_guard<std::recursive_mutex> hold(manager_.mixer_->Mutex());
    const int volume = manager_.VolumeFor(point, range);
    const int pan = stereo ? manager_.PanFor(point) : platform::Mixer::kCentrePan;
    const int channel = Start(flags, volume, pan);
    if (channel == SoundManager::kNone)
        return channel;
    // Filled in after Start, which resets the record. The lock is still held, so nobody else
    // taking it sees a playing channel without its position.
    SoundManager::Channel& record = manager_.channels_[static_cast<size_t>(channel)];
    record.kind = SoundManager::ChannelKind::kFixed;
    record.point = point;
    record.stereo = stereo;
    record.range = range;
    return channel;
}

int Sound::PlayFollowing(int32_t objectId, const Vertex3& position, int flags, bool stereo,
                         double range) {
    std::lock_guard<std::recursive_mutex> hold(manager_.mixer_->Mutex());
    const int channel = PlayAt(position, flags, stereo, range);
    if (channel == SoundManager::kNone)
        return channel;
    SoundManager::Channel& record = manager_.channels_[static_cast<size_t>(channel)];
    // Replaces the kFixed that PlayAt has just set; both happen under one hold of the lock, so the
    // change is not seen from outside.
    record.kind = SoundManager::ChannelKind::kFollowing;
    record.objectId = objectId;
    return channel;
}

int Sound::PlayAttached(int32_t objectId, const Location4D& location, int32_t time, int flags,
                        bool stereo, double range) {
    // The location is evaluated once, for the starting point, and is not kept; the channel record
    // holds just the object id.
    return PlayFollowing(objectId, location.GetPositionAt(time), flags, stereo, range);
}
