#pragma once
// A WAV file heard in place of the microphone: every Start plays it from its beginning in real
// time, followed by silence, as a speaker in front of the microphone would. The file is read
// once, converted to 16 kHz mono.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/speech/SpeechAudioSource.h"

namespace platform {

class WavFileSource : public SpeechAudioSource {
public:
    // Throws ZelError naming the file when it cannot be read or converted.
    explicit WavFileSource(const std::string& path);
    // Already converted samples (tests).
    explicit WavFileSource(std::vector<int16_t> samples16k) : samples_(std::move(samples16k)) {}

    bool Start() override;
    void Stop() override;
    size_t Read(int16_t* out, size_t max, int maxWaitMs) override;

    const std::vector<int16_t>& Samples() const { return samples_; }

    // Interleaved 16-bit audio of any rate and channel count as 16 kHz mono; empty when SDL
    // cannot convert it.
    static std::vector<int16_t> To16kMono(const std::vector<int16_t>& interleaved, int channels,
                                          int rate);

private:
    using Clock = std::chrono::steady_clock;

    std::vector<int16_t> samples_;
    std::mutex lock_;
    bool running_ = false;
    Clock::time_point started_;
    size_t delivered_ = 0;  // samples handed out since Start, the file's and then silence
};

}  // namespace platform
