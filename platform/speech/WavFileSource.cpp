/*
 * Plays a WAV file as if it were live input. The constructor loads and converts it once; Start
 * then notes the time, and Read hands out what the clock says is due beyond delivered_. lock_
 * guards running_, started_ and delivered_, because Start and Stop may run on another thread than
 * Read, while samples_ stays unchanged after construction.
 */
#include "platform/speech/WavFileSource.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "core/ZelError.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/PcmBuffer.h"

namespace platform {

WavFileSource::WavFileSource(const std::string& path) {
    std::string error;
    const std::shared_ptr<const PcmBuffer> pcm = PcmBuffer::LoadWav(path, error);
    if (pcm == nullptr)
        throw ZelError("Speech input: " + error);
    const std::vector<int16_t> interleaved(pcm->Data(), pcm->Data() + pcm->FrameCount() * 2);
    samples_ = To16kMono(interleaved, Mixer::kChannels, Mixer::kRate);
    // A file without any audio is accepted and simply plays as silence; only a conversion that
    // lost its input throws.
    if (samples_.empty() && !interleaved.empty())
        throw ZelError("Speech input: " + path + " can't be converted to 16 kHz.");
}

std::vector<int16_t> WavFileSource::To16kMono(const std::vector<int16_t>& interleaved, int channels,
                                              int rate) {
    std::vector<int16_t> out;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate,
                                                 AUDIO_S16SYS, 1, kRate);
    if (stream == nullptr)
        return out;
    const int bytes = static_cast<int>(interleaved.size() * sizeof(int16_t));
    // The flush pushes out the resampler's last samples, which SDL_AudioStreamAvailable would
    // otherwise not count.
    if (SDL_AudioStreamPut(stream, interleaved.data(), bytes) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        const int got =
            SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
        out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    SDL_FreeAudioStream(stream);
    return out;
}

bool WavFileSource::Start() {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = true;
    started_ = Clock::now();
    delivered_ = 0;
    return true;
}

void WavFileSource::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = false;
}

size_t WavFileSource::Read(int16_t* out, size_t max, int maxWaitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxWaitMs);
    for (;;) {
        {
            // The lock ends with this block, so Stop can get in while Read sleeps.
            std::lock_guard<std::mutex> hold(lock_);
            if (!running_)
                return 0;
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
            // After 25 ms, 25000 * 16000 / 1000000 = 400 samples are due; with 160 delivered, 240
            // remain.
            const auto due = static_cast<size_t>(elapsed.count() * kRate / 1000000);
            if (due > delivered_) {
                const size_t count = std::min(max, due - delivered_);
                for (size_t i = 0; i < count; ++i) {
                    const size_t at = delivered_ + i;
                    out[i] = at < samples_.size() ? samples_[at] : int16_t{0};
                }
                // Advancing only by count leaves anything above max for the next Read.
                delivered_ += count;
                return count;
            }
        }
        // Audio comes in steps of 10 ms, as a capture device delivers it.
        const auto now = Clock::now();
        if (now >= deadline)
            return 0;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(10), deadline - now));
    }
}

}  // namespace platform
