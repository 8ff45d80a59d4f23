/*
 * Turns WAV images into PcmBuffer objects in the mixer's format. Both entry points, one for memory
 * and one for a path, end in the same two steps: BoundChunkLengths corrects the lengths in a
 * private copy of the image, then Convert has SDL parse and resample it. The correction must come
 * first, because SDL acts on the lengths as it reads. Failures return null and leave a sentence in
 * error that names the source.
 */
#include "platform/audio/PcmBuffer.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/InputFile.h"
#include "platform/audio/Mixer.h"

namespace platform {
namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of the address
// matters.
uint32_t ReadLe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void WriteLe32(uint8_t* at, size_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// SDL allocates a chunk's stated length before it reads the chunk: a damaged header that claims
// more than the image holds would take up to 4 GB for a few bytes. Lengths that run past the end
// of the image are cut to the bytes that are there, which SDL reads as the truncated file it is.
void BoundChunkLengths(std::vector<uint8_t>& image) {
    const size_t size = image.size();
    size_t at = 0;
    if (size >= 12 && std::memcmp(image.data(), "RIFF", 4) == 0) {
        // The RIFF length counts what follows its own 8-byte header, hence size - 8.
        if (ReadLe32(image.data() + 4) > size - 8) {
            WriteLe32(image.data() + 4, size - 8);
        }
        at = 12;
    } else if (size >= 4 && std::memcmp(image.data(), "WAVE", 4) == 0) {
        at = 4;  // SDL also reads the chunks of a file that lacks its RIFF header
    } else {
        return;
    }
    // Here at never exceeds size, so the unsigned subtraction can't wrap. With size 50 and a chunk
    // at 36, 6 bytes are left for its content, and a stated length of 1000 becomes 6.
    while (size - at >= 8) {
        const size_t length = ReadLe32(image.data() + at + 4);
        const size_t left = size - at - 8;
        if (length > left) {
            WriteLe32(image.data() + at + 4, left);
            return;
        }
        // Chunks are padded to an even length: a length of 5 advances 8 + 5 + 1 = 14. When an odd
        // last chunk fills the image, the pad takes at one past size, which the check below
        // catches before the loop subtracts again.
        at += 8 + length + (length & 1);
        if (at >= size) {
            return;
        }
    }
}

std::shared_ptr<const PcmBuffer> Convert(SDL_RWops* source, const std::string& what,
                                         std::string& error) {
    if (source == nullptr) {
        error = "Can't read " + what + ".";
        return nullptr;
    }
    SDL_AudioSpec fileFormat{};
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    // The 1 makes SDL close source, on failure too, so no path here has to free it.
    if (SDL_LoadWAV_RW(source, 1, &fileFormat, &raw, &rawBytes) == nullptr) {
        error = what + " is not a readable WAV file.";
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq,
                          AUDIO_S16SYS, Mixer::kChannels, Mixer::kRate) < 0) {
        SDL_FreeWAV(raw);
        error = what + " has a sample format that can't be converted.";
        return nullptr;
    }
    // SDL converts in place, so the buffer must hold the largest stage of the conversion: 1000
    // bytes of 8-bit mono at half the mixer's rate grow to about 8000. The 4 extra bytes keep the
    // buffer non-empty when there is no sound data.
    const size_t capacity = static_cast<size_t>(rawBytes) * static_cast<size_t>(cvt.len_mult);
    std::vector<uint8_t> work(capacity + 4);
    if (rawBytes > 0) {  // an empty data chunk comes without a buffer
        std::memcpy(work.data(), raw, rawBytes);
    }
    SDL_FreeWAV(raw);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(rawBytes);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
        error = what + " could not be converted.";
        return nullptr;
    }
    // The converted length is known only after the conversion; without one the raw length stands.
    // The division below drops an incomplete last frame: 1003 bytes at 4 a frame give 250 frames,
    // or 500 values.
    const size_t bytes = cvt.needed != 0 ? static_cast<size_t>(cvt.len_cvt) : rawBytes;
    std::vector<int16_t> frames(bytes / Mixer::kBytesPerFrame * 2);
    if (!frames.empty()) {
        std::memcpy(frames.data(), work.data(), frames.size() * sizeof(int16_t));
    }
    return std::make_shared<const PcmBuffer>(std::move(frames));
}

}  // namespace

// Rounds down, so 22049 frames at 22050 Hz are 999 ms. The product is taken in 64 bits because 32
// would overflow after about 195 seconds of sound.
uint32_t PcmBuffer::LengthMs() const {
    return static_cast<uint32_t>(static_cast<uint64_t>(FrameCount()) * 1000 / Mixer::kRate);
}

std::shared_ptr<const PcmBuffer> PcmBuffer::DecodeWav(const void* image, size_t size,
                                                      std::string& error) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "The sound image is too large.";
        return nullptr;
    }
    const auto* bytes = static_cast<const uint8_t*>(image);
    // BoundChunkLengths rewrites lengths in place, so it works on a copy and leaves the caller's
    // image alone. SDL reads from this copy without taking its own, so it has to live until
    // Convert returns.
    std::vector<uint8_t> bounded(bytes, bytes + size);
    BoundChunkLengths(bounded);
    return Convert(SDL_RWFromConstMem(bounded.data(), static_cast<int>(size)), "The sound image",
                   error);
}

std::shared_ptr<const PcmBuffer> PcmBuffer::LoadWav(const std::string& path, std::string& error) {
    const std::string what = "\"" + path + "\"";
    const std::string problem = InputFile::Problem(path);
    if (!problem.empty()) {
        error = "Can't read " + what + " (" + problem + ").";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Can't read " + what + ".";
        return nullptr;
    }
    std::vector<uint8_t> image{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // SDL takes the size of a memory image as an int, so a larger one is refused before the cast
    // below.
    if (image.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = what + " is too large.";
        return nullptr;
    }
    BoundChunkLengths(image);
    return Convert(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), what, error);
}

}  // namespace platform
