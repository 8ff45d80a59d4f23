/*
 * Connects the mixer to an SDL audio device. Once Start has opened and unpaused the device, SDL
 * calls Pull on its own audio thread, and Pull has the mixer fill each buffer. SDL holds a plain
 * pointer to the mixer, which must therefore outlive the device, up to Stop.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>

#include "platform/audio/Mixer.h"

namespace platform {

SdlAudioBackend::~SdlAudioBackend() {
    Stop();
}

bool SdlAudioBackend::Start(Mixer& mixer) {
    // A second Start changes nothing: the device keeps pulling from the mixer it was opened with.
    if (device_ != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    subsystem_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Mixer::kChannels;
    wanted.samples = 512;
    wanted.callback = &SdlAudioBackend::Pull;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No change allowed: SDL converts to whatever the device takes.
    const char* name = defaultOutput_ ? nullptr : SDL_GetAudioDeviceName(0, 0);
    if (defaultOutput_ || name != nullptr)
        device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    // SDL opens devices paused; Pull is not called before this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::Stop() {
    // Closing the device ends the callbacks, so it comes before the subsystem is given up.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioBackend::Pull(void* user, uint8_t* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    const int frames = bytes / Mixer::kBytesPerFrame;
    // SDL hands a byte buffer aligned for its sample format.
    mixer->Mix(reinterpret_cast<int16_t*>(stream), frames);  // NOLINT
}

}  // namespace platform
