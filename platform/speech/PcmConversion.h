#pragma once
// PCM audio as a synthesiser hands it over (8-bit unsigned or 16-bit signed, mono or stereo, any
// rate) made into 16-bit samples at the mixer's rate, the channels kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/speech/WaveFormat.h"

namespace platform {

// True for the formats ToRate16 converts: PCM of 8 or 16 bits, 1 or 2 channels, 1 Hz to 192 kHz.
bool ConvertiblePcm(const WaveFormat& format);

// Bytes of whole frames of format, converted into out (interleaved, replaced) at rate, each
// output frame taken between the two input frames around it.
void ToRate16(const uint8_t* data, size_t bytes, const WaveFormat& format, uint32_t rate,
              std::vector<int16_t>& out);

}  // namespace platform
