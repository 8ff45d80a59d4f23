#pragma once
// Fixtures of the speech tests: espeak-ng's voice as a WAV file, and the main thread's side of
// the engine's notifications (a queue the engine posts to and the test takes from).
#include <espeak-ng/speak_lib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/WavEncoder.h"
#include "platform/speech/SpeechAudioSource.h"
#include "platform/speech/SpeechEngine.h"

namespace speechtest {

// What espeak-ng's US English voice says for text (the recogniser's model is of US English),
// written as a mono WAV at espeak-ng's own rate (22050 Hz); the file's path, empty when
// espeak-ng cannot speak.
inline std::string SpeakToWav(const std::string& text, const std::filesystem::path& path) {
    std::vector<int16_t> samples;
    // espeak-ng starts once per process and is never stopped: a second start hangs.
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0 || espeak_SetVoiceByName("en-us") != EE_OK)
        return {};
    // The samples reach the callback with events that carry the synthesis's user data.
    espeak_SetSynthCallback([](short* wav, int count, espeak_EVENT* events) {
        auto* into = static_cast<std::vector<int16_t>*>(events->user_data);
        if (wav != nullptr && count > 0)
            into->insert(into->end(), wav, wav + count);
        return 0;
    });
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 &samples);
    espeak_Synchronize();
    if (samples.empty() || !platform::WriteWav(path.string(), samples, 1, rate))
        return {};
    return path.string();
}

// The notifications the engine posts, taken in order by the test as the main thread would.
class Notifications {
public:
    platform::SpeechEngine::Poster Poster() {
        return [this](int64_t message) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                queued_.push_back(message);
            }
            arrived_.notify_all();
        };
    }

    // The next notification, waiting at most timeout.
    std::optional<int64_t> Next(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!arrived_.wait_for(hold, timeout, [this] { return !queued_.empty(); }))
            return std::nullopt;
        const int64_t message = queued_.front();
        queued_.pop_front();
        return message;
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<int64_t> queued_;
};

// Opens the engine on the grammar file, enables its vocabulary and connects as the game does,
// taking the connection's notification: false when any step fails.
inline bool ListenForOrders(platform::SpeechEngine& engine, const std::string& vocabulary,
                            const std::string& grammar, Notifications& notes) {
    using namespace std::chrono_literals;
    platform::SmMessage message;
    return engine.SmOpen() == 0 && engine.SmDefineGrammar(vocabulary, grammar) == 0 &&
           engine.SmEnableVocab(vocabulary) == 0 &&
           engine.SmConnect("bench", 1, 0, notes.Poster(), 64180) == 0 &&
           engine.SmReceiveMsg(notes.Next(5s).value_or(0), message) == 0;
}

// The phrase and then silence, as fast as the engine reads it (no waiting for real time) up to
// the sample given to PaceFrom, and from there as a microphone hands it over: each read returns
// when its last sample would have been heard. It keeps how much the engine has read and when,
// which tell how long after the end of speech a live engine would have stopped listening.
class ImmediateSource : public platform::SpeechAudioSource {
public:
    using Clock = std::chrono::steady_clock;

    explicit ImmediateSource(const std::vector<int16_t>& phrase) : phrase_(phrase) {}
    // Real time from this sample on, for the next listening (until then none).
    void PaceFrom(size_t sample) { paceFrom_ = sample; }
    bool Start() override {
        at_ = 0;
        pacedAt_ = Clock::time_point().time_since_epoch().count();
        return true;
    }
    void Stop() override {}
    size_t Read(int16_t* out, size_t max, int) override {
        size_t at = at_;
        for (size_t i = 0; i < max; ++i, ++at)
            out[i] = at < phrase_.size() ? phrase_[at] : int16_t{0};
        if (at > paceFrom_) {
            if (at_ <= paceFrom_)  // the samples before it are there at once
                pacedAt_ = Clock::now().time_since_epoch().count();
            std::this_thread::sleep_until(PacedFrom() + SamplesTime(at - paceFrom_));
        }
        lastRead_ = Clock::now().time_since_epoch().count();
        lastReadCpu_ = std::clock();
        at_ = at;
        return max;
    }
    // Samples read since Start, and the time and the process's processor time of the last read.
    size_t SamplesRead() const { return at_; }
    std::clock_t LastReadCpu() const { return lastReadCpu_; }
    Clock::time_point LastRead() const { return Clock::time_point(Clock::duration(lastRead_)); }
    // When the sample given to PaceFrom was heard, in real time.
    Clock::time_point PacedFrom() const { return Clock::time_point(Clock::duration(pacedAt_)); }

private:
    static Clock::duration SamplesTime(size_t samples) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            static_cast<double>(samples) / platform::SpeechAudioSource::kRate));
    }

    const std::vector<int16_t>& phrase_;
    std::atomic<size_t> at_{0};
    std::atomic<size_t> paceFrom_{SIZE_MAX};
    std::atomic<Clock::rep> pacedAt_{0};
    std::atomic<Clock::rep> lastRead_{0};
    std::atomic<std::clock_t> lastReadCpu_{0};
};

}  // namespace speechtest
