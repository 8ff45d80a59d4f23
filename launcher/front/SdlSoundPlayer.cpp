/*
 * Plays wave files by queueing converted samples on an SDL device. Play first runs Open, which
 * starts the audio subsystem and the device on demand and stores the format the device really got.
 * Play then loads the file, converts it to that format and hands it over. A failed step returns
 * false, and the next Play tries again.
 */
#include "launcher/front/SdlSoundPlayer.h"

#include <SDL.h>

#include <memory>
#include <vector>

SdlSoundPlayer::~SdlSoundPlayer() {
    if (device_ != 0) {
        // The device has to be closed while the audio subsystem is still up.
        SDL_CloseAudioDevice(device_);
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlSoundPlayer::Open() {
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        initialised_ = true;
    }
    if (device_ == 0) {
        // Zeroing leaves the callback null, which SDL_QueueAudio requires.
        SDL_AudioSpec wanted{};
        wanted.freq = 22050;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        SDL_AudioSpec obtained{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (device_ == 0) {
            return false;
        }
        format_ = obtained.format;
        channels_ = obtained.channels;
        frequency_ = obtained.freq;
    }
    return true;
}

bool SdlSoundPlayer::Play(const std::string& path, int player) {
    if (player < 1 || player > 2 || !Open()) {
        return false;
    }
    SDL_AudioSpec fileFormat;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &fileFormat, &samples, &length) == nullptr) {
        return false;
    }
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wave(samples, SDL_FreeWAV);
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, fileFormat.format, fileFormat.channels, fileFormat.freq,
                          format_, channels_, frequency_) < 0) {
        return false;
    }
    // SDL converts in place, so the buffer must hold the largest interim size: 1000 bytes with a
    // len_mult of 4 need 4000.
    std::vector<Uint8> buffer(static_cast<size_t>(length) *
                              static_cast<size_t>(convert.len_mult > 0 ? convert.len_mult : 1));
    SDL_memcpy(buffer.data(), samples, length);
    convert.buf = buffer.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        return false;
    }
    const Uint32 converted = convert.needed ? static_cast<Uint32>(convert.len_cvt) : length;
    SDL_ClearQueuedAudio(device_);
    if (SDL_QueueAudio(device_, buffer.data(), converted) != 0) {
        return false;
    }
    // A newly opened device is paused; on later calls this changes nothing.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}
