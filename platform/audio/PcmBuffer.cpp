#include "platform/audio/PcmBuffer.h"

#include <SDL.h>

#include <cstring>
#include <limits>

#include "platform/audio/Mixer.h"

namespace platform {
namespace {

std::shared_ptr<const PcmBuffer> Convert(SDL_RWops* source, const std::string& what,
                                         std::string& error) {
    if (source == nullptr) {
        error = "Can't read " + what + ".";
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    if (SDL_LoadWAV_RW(source, 1, &spec, &raw, &rawBytes) == nullptr) {
        error = what + " is not a readable WAV file.";
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                          Mixer::kChannels, Mixer::kRate) < 0) {
        SDL_FreeWAV(raw);
        error = what + " has a sample format that can't be converted.";
        return nullptr;
    }
    const size_t capacity = static_cast<size_t>(rawBytes) * static_cast<size_t>(cvt.len_mult);
    std::vector<uint8_t> work(capacity + 4);
    std::memcpy(work.data(), raw, rawBytes);
    SDL_FreeWAV(raw);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(rawBytes);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
        error = what + " could not be converted.";
        return nullptr;
    }
    const size_t bytes = cvt.needed != 0 ? static_cast<size_t>(cvt.len_cvt) : rawBytes;
    std::vector<int16_t> frames(bytes / Mixer::kBytesPerFrame * 2);
    std::memcpy(frames.data(), work.data(), frames.size() * sizeof(int16_t));
    return std::make_shared<const PcmBuffer>(std::move(frames));
}

}  // namespace

uint32_t PcmBuffer::LengthMs() const {
    return static_cast<uint32_t>(static_cast<uint64_t>(FrameCount()) * 1000 / Mixer::kRate);
}

std::shared_ptr<const PcmBuffer> PcmBuffer::DecodeWav(const void* image, size_t size,
                                                      std::string& error) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "The sound image is too large.";
        return nullptr;
    }
    return Convert(SDL_RWFromConstMem(image, static_cast<int>(size)), "The sound image", error);
}

std::shared_ptr<const PcmBuffer> PcmBuffer::LoadWav(const std::string& path, std::string& error) {
    return Convert(SDL_RWFromFile(path.c_str(), "rb"), "\"" + path + "\"", error);
}

}  // namespace platform
