#include "sound/TextToSpeech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/speech/SpeechAudioSink.h"
#include "sound/SoundManager.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// espeak-ng speaks on its thread into the sink while this thread pumps and mixes, frame by frame.
TEST(TextToSpeechTest, RogerIsSpokenThroughTheMixer) {
    const testsupport::ScopedTempDir folder("audio");
    SoundManager sounds(true, 8, folder.Path(),
                        [](bool) { return std::make_unique<audiotest::FakeBackend>(); });
    TextToSpeech speech(sounds);
    EXPECT_TRUE(speech.Speak("Roger"));
    // The engine loads its voice with the first text: wait until its audio starts to arrive.
    uint64_t total = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (total == 0 && !speech.Idle() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        speech.Sink().TotalGet(&total);
    }
    int peak = 0;
    for (int frame = 0; frame < 100; ++frame) {
        speech.PumpAudio();
        for (int16_t value : audiotest::Pull(sounds.GetMixer(), 735))  // 1/30 s
            peak = std::max(peak, std::abs(static_cast<int>(value)));
        if (!speech.Idle())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(peak, 1000);
    speech.Sink().TotalGet(&total);
    EXPECT_GT(total, 4410u);  // more than a tenth of a second of speech
    speech.Release();
    EXPECT_TRUE(speech.Speak("ignored after release"));
}

}  // namespace
