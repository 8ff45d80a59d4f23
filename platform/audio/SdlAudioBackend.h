#pragma once
// The mixer's output through an SDL2 audio device (22050 Hz, 16-bit, stereo). Unattended runs
// choose SDL's "dummy" or "disk" driver with SDL_AUDIODRIVER.
#include <cstdint>

#include "platform/audio/AudioBackend.h"

namespace platform {

class SdlAudioBackend : public AudioBackend {
public:
    // defaultOutput: the system's default output; otherwise the first output listed by name.
    explicit SdlAudioBackend(bool defaultOutput = true) : defaultOutput_(defaultOutput) {}
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool Start(Mixer& mixer) override;
    void Stop() override;

private:
    static void Pull(void* user, uint8_t* stream, int bytes);

    bool defaultOutput_ = true;
    uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace platform
