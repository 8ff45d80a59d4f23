#pragma once
// The format record a speech engine gives its audio destination: PCM layout and rate.
#include <cstdint>

namespace platform {

struct WaveFormat {
    uint16_t formatTag = 1;  // 1: PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
};

}  // namespace platform
