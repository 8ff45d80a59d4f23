// Mixing: every playing sample into the accumulator, the accumulator into the output, then the
// timers; the end callbacks and timer callbacks run here with the lock held.
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/audio/Mixer.h"

namespace platform {

void Mixer::Mix(int16_t* out, int frames) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    while (frames > 0) {
        const int chunk = std::min(frames, kChunkFrames);
        MixChunk(out, chunk);
        out += static_cast<ptrdiff_t>(chunk) * kChannels;
        frames -= chunk;
    }
}

void Mixer::MixChunk(int16_t* out, int frames) {
    const size_t values = static_cast<size_t>(frames) * kChannels;
    std::fill_n(accumulator_.begin(), values, 0);
    for (int i = 0; i < kMaxSamples; ++i)
        MixSlot(i, frames);
    for (size_t i = 0; i < values; ++i) {
        const int32_t v = std::clamp<int32_t>(accumulator_[i], std::numeric_limits<int16_t>::min(),
                                              std::numeric_limits<int16_t>::max());
        out[i] = static_cast<int16_t>(v);
    }
    mixedFrames_ += static_cast<uint64_t>(frames);
    RunTimers(frames);
}

void Mixer::MixSlot(int index, int frames) {
    Slot& slot = slots_[static_cast<size_t>(index)];
    if (!slot.allocated || slot.status != SampleStatus::kPlaying)
        return;
    if (!slot.music && !deviceHeld_)
        return;  // paused while another user has the device
    // Gains in 1/65536: the sample's volume, the master volume (not for music), and the pan,
    // which keeps both sides at full gain in the centre and fades the far side towards an edge.
    const int64_t level =
        static_cast<int64_t>(slot.volume) * (slot.music ? kMaxVolume : masterVolume_);
    const int64_t base = level * 65536 / (kMaxVolume * kMaxVolume);
    const int32_t left = static_cast<int32_t>(base * std::min(64, kMaxVolume - slot.pan) / 64);
    const int32_t right = static_cast<int32_t>(base * std::min(kCentrePan, slot.pan) / kCentrePan);
    int32_t* acc = accumulator_.data();
    int done = 0;
    bool ended = false;
    while (done < frames) {
        const int16_t* source = nullptr;
        size_t available = 0;
        if (slot.stream) {
            if (slot.queued == 0)
                break;  // dry: silent until the owner loads more
            const auto head = static_cast<size_t>(slot.head);
            source = slot.buffers[head].data();
            available = slot.bufferFrames[head] - slot.frame;
        } else {
            source = slot.data->Data();
            available = slot.data->FrameCount() - slot.frame;
        }
        const size_t take = std::min(available, static_cast<size_t>(frames - done));
        const int16_t* from = source + slot.frame * 2;
        int32_t* to = acc + static_cast<size_t>(done) * 2;
        for (size_t f = 0; f < take; ++f) {
            to[2 * f] += static_cast<int32_t>((from[2 * f] * static_cast<int64_t>(left)) >> 16);
            to[2 * f + 1] +=
                static_cast<int32_t>((from[2 * f + 1] * static_cast<int64_t>(right)) >> 16);
        }
        slot.frame += take;
        done += static_cast<int>(take);
        if (slot.stream) {
            slot.streamPlayed += take;
            if (slot.frame >= slot.bufferFrames[static_cast<size_t>(slot.head)]) {
                slot.frame = 0;
                slot.head = 1 - slot.head;
                --slot.queued;
            }
            continue;
        }
        if (slot.frame < slot.data->FrameCount())
            continue;
        if (slot.loopCount == 0 || --slot.passesLeft > 0) {
            slot.frame = 0;
            if (slot.data->FrameCount() == 0)
                break;
            continue;
        }
        slot.status = SampleStatus::kDone;
        ended = true;
        break;
    }
    if (ended)
        RunEndCallback(slot, (slot.generation << 8) | static_cast<uint32_t>(index + 1));
}

void Mixer::RunEndCallback(Slot& slot, SampleHandle sample) {
    if (!slot.onEnd)
        return;
    // Called from the slot's own record, the callback would be overwritten when it releases its
    // sample: it runs from here and goes back unless the slot was released or given another.
    EndCallback onEnd = std::move(slot.onEnd);
    slot.onEnd = nullptr;
    onEnd(sample);
    if (Find(sample) == &slot && !slot.onEnd)
        slot.onEnd = std::move(onEnd);
}

void Mixer::RunTimers(int frames) {
    for (Timer& timer : timers_) {
        if (!timer.allocated || !timer.running || timer.period == 0)
            continue;
        timer.elapsed += static_cast<uint64_t>(frames) * 1000000u;
        // A callback may stop, release or re-time its timer: read it afresh each round, and call
        // it from here, not from the record a release overwrites.
        while (timer.running && timer.period != 0 && timer.elapsed >= timer.period * kRate) {
            timer.elapsed -= timer.period * kRate;
            TimerCallback callback = std::move(timer.callback);
            timer.callback = nullptr;
            callback();
            if (timer.allocated && !timer.callback)
                timer.callback = std::move(callback);
        }
    }
}

}  // namespace platform
