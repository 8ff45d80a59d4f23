#pragma once
// Writes 16-bit PCM as a WAV file image: the content builder's sounds and CD tracks, test
// fixtures, and recordings of the synthesiser's voice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The complete file image of count interleaved samples.
std::vector<uint8_t> EncodeWav(const int16_t* samples, size_t count, int channels, int rate);

// Writes the image to path; false when the file cannot be written completely.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);

}  // namespace platform
