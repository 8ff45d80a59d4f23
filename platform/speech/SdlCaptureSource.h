#pragma once
// The microphone: SDL2's default capture device at 16 kHz mono 16-bit, opened at Start and
// closed at Stop. SDL's audio thread fills a queue that Read empties.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/speech/SpeechAudioSource.h"

namespace platform {

class SdlCaptureSource : public SpeechAudioSource {
public:
    SdlCaptureSource();
    ~SdlCaptureSource() override;
    SdlCaptureSource(const SdlCaptureSource&) = delete;
    SdlCaptureSource& operator=(const SdlCaptureSource&) = delete;

    bool Start() override;
    void Stop() override;
    size_t Read(int16_t* out, size_t max, int maxWaitMs) override;

    // SDL's audio thread: count samples heard.
    void Push(const int16_t* samples, size_t count);

private:
    // At most this much audio waits to be read (ten seconds); older audio is dropped.
    static constexpr size_t kMaxQueued = 10 * kRate;

    bool subsystem_ = false;
    uint32_t device_ = 0;  // SDL_AudioDeviceID
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<int16_t> queued_;
};

}  // namespace platform
