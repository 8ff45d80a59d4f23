#pragma once
// The game's sound mixer: a fixed pool of samples mixed into one 22050 Hz 16-bit stereo output,
// timers that run on the output's clock, a master volume, and one recursive lock.
//
// Every callback (end of a sample, timer) runs on the output's thread inside Mix, with the lock
// held; a caller that holds the lock (Lock/Unlock, or std::lock_guard over Mutex()) therefore
// keeps every callback out. All operations take the lock themselves and may be called from any
// thread, callbacks included.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/PcmBuffer.h"

namespace platform {

// A sample of the pool: slot and generation; 0 is no sample. A handle whose sample was released
// names nothing, and every operation ignores it.
using SampleHandle = uint32_t;
constexpr SampleHandle kNoSample = 0;

enum class SampleStatus { kFree, kDone, kPlaying, kStopped };

class Mixer {
public:
    static constexpr int kRate = 22050;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = 4;
    static constexpr int kMaxSamples = 64;
    static constexpr int kMaxTimers = 16;
    static constexpr int kMaxVolume = 127;
    static constexpr int kCentrePan = 63;

    // Callbacks are set by the owner outside the mixing thread and only called (never made or
    // copied) by Mix. A callable that keeps no more than two pointers of state lives inside the
    // std::function, so neither setting nor calling it allocates.
    using EndCallback = std::function<void(SampleHandle sample)>;
    using TimerCallback = std::function<void()>;

    explicit Mixer(std::unique_ptr<AudioBackend> backend);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts the output; false when the backend cannot open it.
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }

    std::recursive_mutex& Mutex() { return lock_; }
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    // --- Samples -------------------------------------------------------------------------------
    // A free sample of the pool, stopped and without data; kNoSample when all are taken.
    SampleHandle AllocateSample();
    // Stops the sample (without its end callback) and returns it to the pool.
    void ReleaseSample(SampleHandle sample);
    // Gives a sample its sound: stopped at position 0, volume 127, pan 63, played once, no end
    // callback. False for a stale handle or no data.
    bool SetSampleData(SampleHandle sample, std::shared_ptr<const PcmBuffer> data);
    // Makes a sample a stream of two buffers that the owner refills (SampleBufferReady,
    // LoadSampleBuffer); its data is 16-bit mono or stereo at the mixer's rate.
    bool SetSampleStream(SampleHandle sample, int channels);
    // Music samples ignore the master volume and keep playing while the device is released.
    void SetSampleMusic(SampleHandle sample, bool music);

    void StartSample(SampleHandle sample);
    void StopSample(SampleHandle sample);
    void ResumeSample(SampleHandle sample);
    // Ends the sample: status done, without its end callback; a stream drops its buffers.
    void EndSample(SampleHandle sample);
    // Ends the sample as its last pass would: EndSample, then its end callback, here and now.
    void FinishSample(SampleHandle sample);
    SampleStatus Status(SampleHandle sample) const;

    void SetSampleVolume(SampleHandle sample, int volume);
    int SampleVolume(SampleHandle sample) const;
    void SetSamplePan(SampleHandle sample, int pan);
    int SamplePan(SampleHandle sample) const;
    // 0 plays without end, n plays n times.
    void SetSampleLoopCount(SampleHandle sample, int count);
    // Bytes played of the current pass (4 per frame); for a stream, the bytes of its data
    // played from the buffer that plays now.
    size_t SamplePosition(SampleHandle sample) const;
    uint32_t SampleMsLength(SampleHandle sample) const;
    uint32_t SampleMsPosition(SampleHandle sample) const;
    void SetSampleMsPosition(SampleHandle sample, uint32_t ms);

    // Called from Mix when the sample has played its last pass (or from FinishSample); it may
    // release the sample. An empty callback removes it.
    void RegisterEndCallback(SampleHandle sample, EndCallback callback);

    // Stream samples: the buffer (0 or 1) that can take data now, or -1 while both are queued.
    int SampleBufferReady(SampleHandle sample) const;
    // Stream samples: how many buffers hold unplayed data (0 to 2).
    int StreamQueued(SampleHandle sample) const;
    // Queues bytes of 16-bit audio in buffer index; the stream plays its buffers in the order
    // they were loaded and stays playing (silent) when it runs dry. False for a busy buffer.
    bool LoadSampleBuffer(SampleHandle sample, int index, const void* data, size_t bytes);

    // --- Timers --------------------------------------------------------------------------------
    // A stopped timer calling callback (which may stop, re-time or release it); -1 when all are
    // taken or the callback is empty.
    int RegisterTimer(TimerCallback callback);
    // Microseconds in 64 bits: a CD track longer than 71.6 minutes overflows 32.
    void SetTimerPeriod(int timer, uint64_t microseconds);
    void StartTimer(int timer);
    void StopTimer(int timer);
    void ReleaseTimer(int timer);

    // --- Output ------------------------------------------------------------------------------
    void SetMasterVolume(int volume);
    int MasterVolume() const;
    // Hands the device to another user: sound effects pause, music goes on.
    bool ReleaseDevice();
    bool ReacquireDevice();
    bool DeviceHeld() const;

    // Mixes frames of output into out (interleaved stereo); advances samples and timers. Called
    // by the backend's thread, or by a test that plays the clock by hand.
    void Mix(int16_t* out, int frames);
    // Frames mixed since the mixer was made: the clock of timers.
    uint64_t MixedFrames() const;

private:
    static constexpr int kChunkFrames = 1024;

    struct Slot {
        uint32_t generation = 0;
        bool allocated = false;
        SampleStatus status = SampleStatus::kFree;
        std::shared_ptr<const PcmBuffer> data;
        size_t frame = 0;  // the next frame of data, or of the head stream buffer
        int volume = kMaxVolume;
        int pan = kCentrePan;
        int loopCount = 1;
        int passesLeft = 1;
        bool music = false;
        EndCallback onEnd;
        // Stream samples: two buffers of stereo frames queued in load order from head.
        bool stream = false;
        int streamChannels = 2;
        std::array<std::vector<int16_t>, 2> buffers;
        std::array<size_t, 2> bufferFrames{};
        int head = 0;
        int queued = 0;
        uint64_t streamPlayed = 0;
    };

    struct Timer {
        bool allocated = false;
        bool running = false;
        TimerCallback callback;
        uint64_t period = 0;   // microseconds
        uint64_t elapsed = 0;  // microseconds times kRate
    };

    Slot* Find(SampleHandle sample);
    const Slot* Find(SampleHandle sample) const;
    void MixChunk(int16_t* out, int frames);
    void MixSlot(int index, int frames);
    void RunEndCallback(Slot& slot, SampleHandle sample);
    void RunTimers(int frames);

    std::unique_ptr<AudioBackend> backend_;
    bool open_ = false;
    mutable std::recursive_mutex lock_;
    std::vector<Slot> slots_;
    std::vector<Timer> timers_;
    std::vector<int32_t> accumulator_;
    int masterVolume_ = kMaxVolume;
    bool deviceHeld_ = true;
    uint64_t mixedFrames_ = 0;
};

}  // namespace platform
