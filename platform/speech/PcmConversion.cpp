/*
 * Brings PCM to 16 bits and to the wanted rate in one pass, reading each sample through SampleAt.
 * ToRate16 divides by the format's channels and rate, so a format has to pass ConvertiblePcm
 * first.
 */
#include "platform/speech/PcmConversion.h"

#include <cstring>

namespace platform {
namespace {

// Unsigned 8-bit audio rests at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
int16_t SampleAt(const uint8_t* data, size_t index, bool eightBit) {
    if (eightBit)
        return static_cast<int16_t>((static_cast<int>(data[index]) - 128) * 256);
    int16_t sample = 0;
    // Copied bytewise because data need not be aligned for int16_t.
    std::memcpy(&sample, data + index * 2, 2);
    return sample;
}

}  // namespace

bool ConvertiblePcm(const WaveFormat& format) {
    return format.formatTag == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           (format.channels == 1 || format.channels == 2) && format.samplesPerSec >= 1 &&
           format.samplesPerSec <= 192000;
}

void ToRate16(const uint8_t* data, size_t bytes, const WaveFormat& format, uint32_t rate,
              std::vector<int16_t>& out) {
    const bool eightBit = format.bitsPerSample == 8;
    const size_t channels = format.channels;
    // A part frame at the end is dropped: 7 bytes of 16-bit stereo make 1 frame.
    const size_t frames = bytes / (channels * (eightBit ? 1 : 2));
    out.clear();
    if (frames == 0)
        return;
    if (format.samplesPerSec == rate) {
        out.resize(frames * channels);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = SampleAt(data, i, eightBit);
        return;
    }
    const size_t outFrames =
        static_cast<size_t>(static_cast<uint64_t>(frames) * rate / format.samplesPerSec);
    out.resize(outFrames * channels);
    for (size_t f = 0; f < outFrames; ++f) {
        // Position in input frames, in 1/rate steps: whole part and fraction.
        const uint64_t at = static_cast<uint64_t>(f) * format.samplesPerSec;
        const size_t first = static_cast<size_t>(at / rate);
        // The last input frame has none after it and is held: 3 frames from 11025 to 22050 Hz make
        // 6, and output frame 5 lies at 2.5, between frame 2 and itself.
        const size_t second = first + 1 < frames ? first + 1 : first;
        const double weight = static_cast<double>(at % rate) / rate;
        for (size_t c = 0; c < channels; ++c) {
            const double a = SampleAt(data, first * channels + c, eightBit);
            const double b = SampleAt(data, second * channels + c, eightBit);
            out[f * channels + c] = static_cast<int16_t>(a + (b - a) * weight);
        }
    }
}

}  // namespace platform
