/*
 * Hands microphone samples from SDL's audio thread to a reader through a bounded queue under one
 * lock. Start opens the device and sets it running, Captured forwards each block to Push, and Read
 * waits for samples and removes what it returns. Stop closes the device before it clears the
 * queue, so a later Start begins without old audio.
 */
#include "platform/speech/SdlCaptureSource.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace platform {
namespace {

void Captured(void* self, Uint8* stream, int bytes) {
    static_cast<SdlCaptureSource*>(self)->Push(reinterpret_cast<const int16_t*>(stream),
                                               static_cast<size_t>(bytes) / sizeof(int16_t));
}

}  // namespace

SdlCaptureSource::SdlCaptureSource() : subsystem_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}

SdlCaptureSource::~SdlCaptureSource() {
    Stop();
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlCaptureSource::Start() {
    if (!subsystem_)
        return false;
    if (device_ != 0)
        return true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Captured;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts to the wanted format and have needs no
    // check.
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device_ == 0)
        return false;
    // SDL opens devices paused; no callback comes until this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlCaptureSource::Stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        device_ = 0;
    }
    // Taken only after the close: a running callback needs this lock in Push, so closing while
    // holding it could deadlock.
    std::lock_guard<std::mutex> hold(lock_);
    queued_.clear();
}

void SdlCaptureSource::Push(const int16_t* samples, size_t count) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        queued_.insert(queued_.end(), samples, samples + count);
        if (queued_.size() > kMaxQueued)
            queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(
                                                                 queued_.size() - kMaxQueued));
    }
    arrived_.notify_one();
}

size_t SdlCaptureSource::Read(int16_t* out, size_t max, int maxWaitMs) {
    std::unique_lock<std::mutex> hold(lock_);
    // Returns at once if samples already wait; after a timeout the count is 0.
    arrived_.wait_for(hold, std::chrono::milliseconds(maxWaitMs),
                      [this] { return !queued_.empty(); });
    const size_t count = std::min(max, queued_.size());
    std::copy_n(queued_.begin(), count, out);
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

}  // namespace platform
