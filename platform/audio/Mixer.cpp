/*
 * Manages a fixed pool of sample slots that callers reach through handles, and the state that
 * decides what the output plays. A caller allocates a slot, gives it a whole buffer or makes it a
 * two-buffer stream, then starts it. Find checks each handle, so a stale one changes nothing and
 * the getters answer with a default. The sample operations take the recursive lock, which lets
 * them call one another and lets callbacks call them; Open and Close work without it.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// A handle holds the slot number plus one in its low 8 bits and the generation in the 24 above:
// the first use of slot 0 gives (1 << 8) | 1 = 257. The pool must stay within 255 slots to fit.
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

// Volume and pan share the range 0 to 127: 200 becomes 127 and -5 becomes 0.
int ClampLevel(int value) {
    return std::clamp(value, 0, Mixer::kMaxVolume);
}

}  // namespace

Mixer::Mixer(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)),
      slots_(kMaxSamples),
      timers_(kMaxTimers),
      accumulator_(static_cast<size_t>(kChunkFrames) * kChannels) {}

Mixer::~Mixer() {
    // The backend's thread calls Mix on this object, so it must be stopped before the members go.
    Close();
}

bool Mixer::Open() {
    // An open mixer is not started twice, while a failed start leaves open_ false so that Open can
    // be tried again.
    if (!open_)
        open_ = backend_ != nullptr && backend_->Start(*this);
    return open_;
}

void Mixer::Close() {
    // Not under the lock: the backend waits for its thread, which may be waiting for the lock.
    if (open_)
        backend_->Stop();
    open_ = false;
}

Mixer::Slot* Mixer::Find(SampleHandle sample) {
    const uint32_t index = (sample & kSlotMask);
    if (index == 0 || index > slots_.size())
        return nullptr;
    Slot& slot = slots_[index - 1];
    // A released slot fails the first test; one that has since been given to another owner fails
    // the second.
    if (!slot.allocated || slot.generation != (sample >> kSlotBits))
        return nullptr;
    return &slot;
}

const Mixer::Slot* Mixer::Find(SampleHandle sample) const {
    return const_cast<Mixer*>(this)->Find(sample);  // NOLINT: the same lookup
}

SampleHandle Mixer::AllocateSample() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.allocated)
            continue;
        // The generation wraps within 24 bits and skips 0, which is left to slots that were never
        // allocated. It is worked out before the slot is reset, since the reset clears it.
        const uint32_t generation = (slot.generation + 1) & (0xFFFFFFFFu >> kSlotBits);
        slot = Slot{};
        slot.generation = generation == 0 ? 1 : generation;
        slot.allocated = true;
        slot.status = SampleStatus::kDone;
        return (slot.generation << kSlotBits) | static_cast<uint32_t>(i + 1);
    }
    return kNoSample;
}

void Mixer::ReleaseSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr)
        return;
    // The generation outlives the reset so that the next allocation counts on from it; starting
    // again at 0 would make old handles match the new owner's sample.
    const uint32_t generation = slot->generation;
    *slot = Slot{};
    slot->generation = generation;
}

bool Mixer::SetSampleData(SampleHandle sample, std::shared_ptr<const PcmBuffer> data) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr || data == nullptr)
        return false;
    // The music flag is not among the settings reset here, so it carries over to the new sound.
    slot->data = std::move(data);
    slot->status = SampleStatus::kDone;
    slot->stream = false;
    slot->frame = 0;
    slot->volume = kMaxVolume;
    slot->pan = kCentrePan;
    slot->loopCount = slot->passesLeft = 1;
    slot->onEnd = nullptr;
    return true;
}

bool Mixer::SetSampleStream(SampleHandle sample, int channels) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr || (channels != 1 && channels != 2))
        return false;
    // Dropping the data leaves the slot with one source only. Volume, pan and end callback stay as
    // they were.
    slot->data.reset();
    slot->stream = true;
    slot->streamChannels = channels;
    slot->status = SampleStatus::kDone;
    slot->frame = 0;
    slot->head = slot->queued = 0;
    slot->bufferFrames = {};
    slot->streamPlayed = 0;
    return true;
}

void Mixer::SetSampleMusic(SampleHandle sample, bool music) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (Slot* slot = Find(sample))
        slot->music = music;
}

void Mixer::StartSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr || (slot->data == nullptr && !slot->stream))
        return;
    // A stopped sample goes on from its frame, while a done or playing one starts over with all
    // its passes. A stream is never rewound here, as its queued buffers are its position.
    if (!slot->stream && slot->status != SampleStatus::kStopped) {
        slot->frame = 0;
        slot->passesLeft = slot->loopCount;
    }
    slot->status = SampleStatus::kPlaying;
}

void Mixer::StopSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    // Only a playing sample can become stopped, so ResumeSample cannot revive one that is done.
    if (slot != nullptr && slot->status == SampleStatus::kPlaying)
        slot->status = SampleStatus::kStopped;
}

void Mixer::ResumeSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot != nullptr && slot->status == SampleStatus::kStopped)
        slot->status = SampleStatus::kPlaying;
}

void Mixer::EndSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr)
        return;
    slot->status = SampleStatus::kDone;
    if (slot->stream) {
        // Emptying the queue is enough to drop the buffers: head keeps its value and names the
        // next one to fill. streamPlayed is kept too, so the time played runs on.
        slot->queued = 0;
        slot->frame = 0;
    }
}

void Mixer::FinishSample(SampleHandle sample) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The status is done before the callback runs, so a callback that starts the sample again has
    // the last word.
    EndSample(sample);
    if (Slot* slot = Find(sample))
        RunEndCallback(*slot, sample);
}

SampleStatus Mixer::Status(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    return slot == nullptr ? SampleStatus::kFree : slot->status;
}

void Mixer::SetSampleVolume(SampleHandle sample, int volume) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (Slot* slot = Find(sample))
        slot->volume = ClampLevel(volume);
}

int Mixer::SampleVolume(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    return slot == nullptr ? 0 : slot->volume;
}

void Mixer::SetSamplePan(SampleHandle sample, int pan) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (Slot* slot = Find(sample))
        slot->pan = ClampLevel(pan);
}

int Mixer::SamplePan(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    return slot == nullptr ? kCentrePan : slot->pan;
}

void Mixer::SetSampleLoopCount(SampleHandle sample, int count) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A negative count becomes 0, which is endless. The passes left are reset as well, so a change
    // during play counts afresh from the current pass.
    if (Slot* slot = Find(sample))
        slot->loopCount = slot->passesLeft = std::max(count, 0);
}

size_t Mixer::SamplePosition(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    if (slot == nullptr)
        return 0;
    // A stream counts in the bytes its owner supplied, not in the stereo form stored: frame 100 is
    // 200 bytes for mono and 400 for stereo.
    if (slot->stream)
        return slot->frame * sizeof(int16_t) * static_cast<size_t>(slot->streamChannels);
    return slot->frame * kBytesPerFrame;
}

uint32_t Mixer::SampleMsLength(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    return slot == nullptr || slot->data == nullptr ? 0 : slot->data->LengthMs();
}

uint32_t Mixer::SampleMsPosition(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    if (slot == nullptr)
        return 0;
    // A stream's frame restarts with each buffer, so its time comes from the running total. The
    // product is taken in 64 bits: 11025 frames give 500 ms.
    const uint64_t frames = slot->stream ? slot->streamPlayed : slot->frame;
    return static_cast<uint32_t>(frames * 1000 / kRate);
}

void Mixer::SetSampleMsPosition(SampleHandle sample, uint32_t ms) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr || slot->data == nullptr)
        return;
    // Rounds down to a whole frame, so 1 ms is frame 22. A position past the end becomes the end.
    // Seek after StartSample, which would put a done sample back at frame 0.
    const size_t frame = static_cast<size_t>(static_cast<uint64_t>(ms) * kRate / 1000);
    slot->frame = std::min(frame, slot->data->FrameCount());
}

void Mixer::RegisterEndCallback(SampleHandle sample, EndCallback callback) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (Slot* slot = Find(sample))
        slot->onEnd = std::move(callback);
}

int Mixer::SampleBufferReady(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    if (slot == nullptr || !slot->stream || slot->queued == 2)
        return -1;
    // With nothing queued the head itself is free; with one queued it is the head, so the other is
    // free: head 1 gives buffer 0.
    return slot->queued == 0 ? slot->head : 1 - slot->head;
}

int Mixer::StreamQueued(SampleHandle sample) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const Slot* slot = Find(sample);
    return slot == nullptr || !slot->stream ? 0 : slot->queued;
}

bool Mixer::LoadSampleBuffer(SampleHandle sample, int index, const void* data, size_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Slot* slot = Find(sample);
    if (slot == nullptr || !slot->stream || index != SampleBufferReady(sample))
        return false;
    const auto* in = static_cast<const int16_t*>(data);
    // Bytes short of a whole frame are dropped: 10 bytes of stereo make 2 frames. Less than one
    // frame counts as success but queues nothing.
    const size_t inFrames = bytes / (sizeof(int16_t) * static_cast<size_t>(slot->streamChannels));
    if (inFrames == 0)
        return true;
    auto& buffer = slot->buffers[static_cast<size_t>(index)];
    // Buffers are kept as stereo whatever the input, so mono samples 5, 7 are stored as 5, 5, 7,
    // 7.
    buffer.resize(inFrames * 2);
    for (size_t f = 0; f < inFrames; ++f) {
        const size_t at = f * static_cast<size_t>(slot->streamChannels);
        buffer[2 * f] = in[at];
        buffer[2 * f + 1] = in[slot->streamChannels == 2 ? at + 1 : at];
    }
    slot->bufferFrames[static_cast<size_t>(index)] = inFrames;
    // The first buffer into an empty queue becomes the head and plays from its start; a second one
    // waits behind it, and the head's position must not move.
    if (slot->queued == 0) {
        slot->head = index;
        slot->frame = 0;
    }
    ++slot->queued;
    return true;
}

void Mixer::SetMasterVolume(int volume) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    masterVolume_ = ClampLevel(volume);
}

int Mixer::MasterVolume() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return masterVolume_;
}

bool Mixer::ReleaseDevice() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Tells the caller whether the device was held until now, so a second release in a row returns
    // false.
    const bool was = deviceHeld_;
    deviceHeld_ = false;
    return was;
}

bool Mixer::ReacquireDevice() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    deviceHeld_ = true;
    return true;
}

bool Mixer::DeviceHeld() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return deviceHeld_;
}

uint64_t Mixer::MixedFrames() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return mixedFrames_;
}

}  // namespace platform
