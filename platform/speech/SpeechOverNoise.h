#pragma once
// How far speech stands above the noise it was heard in.
#include <cstddef>
#include <cstdint>

namespace platform {

// In dB: the level of the loud 10 ms frames of 16 kHz samples (the 95th percentile) against
// their quiet ones (the 5th), which are the noise before, between and after words. 100 for
// less than a fifth of a second.
double SpeechOverNoiseDb(const int16_t* samples, size_t count);

// Where the quietest stretch of length samples starts (on a 10 ms step): the noise of a phrase
// without its speech. 0 when the samples are shorter than that.
size_t QuietestStretch(const int16_t* samples, size_t count, size_t length);

}  // namespace platform
