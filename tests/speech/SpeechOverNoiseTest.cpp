#include "platform/speech/SpeechOverNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/speech/PocketSphinxEngine.h"

namespace {

// A second of 16 kHz: a quarter second of noise alone, then a tone as loud as speech (RMS
// 3000) for half a second, then noise alone again; the noise `db` below the tone.
std::vector<int16_t> ToneInNoise(double db) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3000.0 / std::pow(10.0, db / 20.0));
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); ++i) {
        const bool tone = i >= 4000 && i < 12000;
        const double s =
            (tone ? 3000.0 * std::sqrt(2.0) * std::sin(0.12 * static_cast<double>(i)) : 0.0) +
            noise(random);
        samples[i] = static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0));
    }
    return samples;
}

}  // namespace

// The loud frames against the quiet ones: the noise between words, whatever the level of both.
TEST(SpeechOverNoise, MeasuresSpeechAgainstTheNoiseAroundIt) {
    const struct {
        double db;
        double low, high;
    } cases[] = {{10, 9, 13}, {20, 19, 23}, {40, 39, 43}};
    for (const auto& c : cases) {
        const std::vector<int16_t> samples = ToneInNoise(c.db);
        const double measured = platform::SpeechOverNoiseDb(samples.data(), samples.size());
        EXPECT_GE(measured, c.low) << c.db;
        EXPECT_LE(measured, c.high) << c.db;
    }
    // Loud noise calls for noise subtraction; faint noise does not.
    const std::vector<int16_t> loud = ToneInNoise(10);
    EXPECT_LT(platform::SpeechOverNoiseDb(loud.data(), loud.size()),
              platform::PocketSphinxEngine::kNoisyBelowDb);
    const std::vector<int16_t> faint = ToneInNoise(40);
    EXPECT_GT(platform::SpeechOverNoiseDb(faint.data(), faint.size()),
              platform::PocketSphinxEngine::kNoisyBelowDb);
    // Too short to tell: taken as clean.
    EXPECT_EQ(platform::SpeechOverNoiseDb(loud.data(), 3000), 100.0);
}

// A phrase's quietest stretch, which its noise estimate starts from, is noise, never speech.
TEST(SpeechOverNoise, FindsThePhrasesNoiseOutsideItsSpeech) {
    const std::vector<int16_t> samples = ToneInNoise(10);
    const size_t at = platform::QuietestStretch(samples.data(), samples.size(), 512);
    EXPECT_TRUE(at + 512 <= 4000 || at >= 12000) << at;
    EXPECT_EQ(platform::QuietestStretch(samples.data(), 100, 512), 0u);  // shorter than asked
}
