/*
 * Works on signal energy in 10 ms steps: one function sorts the frames' mean powers to compare
 * loud with quiet, the other sums squares over a sliding window and keeps the first position with
 * the least.
 */
#include "platform/speech/SpeechOverNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/speech/SpeechAudioSource.h"

namespace platform {

double SpeechOverNoiseDb(const int16_t* samples, size_t count) {
    constexpr size_t kFrame = SpeechAudioSource::kRate / 100;
    std::vector<double> power;
    power.reserve(count / kFrame);
    for (size_t at = 0; at + kFrame <= count; at += kFrame) {
        double sum = 0;
        for (size_t i = at; i < at + kFrame; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        power.push_back(sum / kFrame + 1.0);  // + 1: digital silence is no -infinity
    }
    // Below 20 frames, size / 20 is 0 and the quiet value would be the single lowest frame.
    if (power.size() < 20)
        return 100.0;
    std::sort(power.begin(), power.end());
    // Of 100 sorted frames, index 95 is set against index 5; a power ratio of 1000 gives 30 dB.
    return 10.0 * std::log10(power[power.size() * 95 / 100] / power[power.size() / 20]);
}

size_t QuietestStretch(const int16_t* samples, size_t count, size_t length) {
    constexpr size_t kStep = SpeechAudioSource::kRate / 100;
    size_t quietest = 0;
    double least = -1.0;
    for (size_t at = 0; at + length <= count; at += kStep) {
        double sum = 0;
        for (size_t i = at; i < at + length; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        if (least < 0 || sum < least) {
            least = sum;
            quietest = at;
        }
    }
    return quietest;
}

}  // namespace platform
