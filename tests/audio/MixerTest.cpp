/*
 * Drives the mixer by hand and compares its output with values worked out in advance. Apart from
 * the WAV decoding test and the last one, the tests build a mixer on the fake backend and advance
 * its clock by pulling exact numbers of frames. Pull mixes on the calling thread, so end callbacks
 * and timers have run by the time it returns and plain local counters are enough. The last test
 * uses SDL's dummy driver, where a device thread mixes and shared state needs the mixer's lock or
 * an atomic.
 */
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/WavEncoder.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/ScopedEnv.h"

using platform::kNoSample;
using platform::Mixer;
using platform::SampleHandle;
using platform::SampleStatus;

namespace {

// Level and pan are set before the start, so the first mixed frame already has them. The sound
// plays once unless the caller sets a loop count.
SampleHandle Playing(Mixer& mixer, size_t frames, int16_t level, int volume, int pan) {
    SampleHandle sample = mixer.AllocateSample();
    mixer.SetSampleData(sample, audiotest::Constant(frames, level));
    mixer.SetSampleVolume(sample, volume);
    mixer.SetSamplePan(sample, pan);
    mixer.StartSample(sample);
    return sample;
}

TEST(MixerTest, VolumeAndPanScaleEachSide) {
    struct Case {
        int volume, pan, master;
        int16_t left, right;
    };
    // Volume scales by n / 127: 16000 * 31 / 127 = 3905. Pan lowers only the far side: pan 8 gives
    // the right 16000 * 8 / 63 = 2031, and pan 119 gives the left 16000 * (127 - 119) / 64 = 2000.
    // The divisors differ because the centre is 63.
    const Case cases[] = {
        {127, 63, 127, 16000, 16000},  // full, centre: unchanged on both sides
        {31, 63, 127, 3905, 3905},     // a quarter
        {127, 0, 127, 16000, 0},       // hard left
        {127, 127, 127, 0, 16000},     // hard right
        {127, 8, 127, 16000, 2031},    // the left edge of positioned sounds
        {127, 119, 127, 2000, 16000},  // the right edge
        {127, 63, 0, 0, 0},            // master volume 0 silences
        {0, 63, 127, 0, 0},
    };
    for (const Case& c : cases) {
        auto mixer = audiotest::MakeMixer();
        mixer->SetMasterVolume(c.master);
        Playing(*mixer, 100, 16000, c.volume, c.pan);
        auto out = audiotest::Pull(*mixer, 10);
        EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan << " " << c.master;
    }
}

TEST(MixerTest, SamplesAddAndClip) {
    auto mixer = audiotest::MakeMixer();
    Playing(*mixer, 100, 20000, 127, 63);
    Playing(*mixer, 100, 20000, 127, 63);
    // The sum of 40000 must stop at the int16_t limit; wrapping would give -25536.
    EXPECT_EQ(audiotest::Pull(*mixer, 4)[0], 32767);
}

TEST(MixerTest, LoopCountEndsWithOneCallbackAndEndlessLoopsNeverEnd) {
    auto mixer = audiotest::MakeMixer();
    int endedCount = 0;
    SampleHandle endedSample = kNoSample;
    SampleHandle twice = Playing(*mixer, 100, 1000, 127, 63);
    // The count is the total number of passes, so 2 means 200 frames, not 300; 0, as used for the
    // second sample, means without end.
    mixer->SetSampleLoopCount(twice, 2);
    mixer->StartSample(twice);
    mixer->RegisterEndCallback(twice, [&](SampleHandle sample) {
        ++endedCount;
        endedSample = sample;
        mixer->ReleaseSample(sample);  // the callback may give the sample back
    });
    SampleHandle endless = Playing(*mixer, 100, 1000, 127, 63);
    mixer->SetSampleLoopCount(endless, 0);
    mixer->StartSample(endless);

    audiotest::Pull(*mixer, 150);
    EXPECT_EQ(endedCount, 0);
    // 150 frames are one whole pass and 50 frames of the second, at 4 bytes per stereo 16-bit
    // frame. The next 60 frames cross the end at 200.
    EXPECT_EQ(mixer->SamplePosition(twice), 50u * 4);
    audiotest::Pull(*mixer, 60);
    EXPECT_EQ(endedCount, 1);
    EXPECT_EQ(endedSample, twice);
    EXPECT_EQ(mixer->Status(twice), SampleStatus::kFree);
    audiotest::Pull(*mixer, 1000);
    EXPECT_EQ(endedCount, 1);
    EXPECT_EQ(mixer->Status(endless), SampleStatus::kPlaying);
}

TEST(MixerTest, ReleasedHandleNamesNothingAndThePoolIsBounded) {
    auto mixer = audiotest::MakeMixer();
    SampleHandle first = mixer->AllocateSample();
    mixer->ReleaseSample(first);
    SampleHandle second = mixer->AllocateSample();
    // If the same handle came back at once, a caller still holding the old one would change
    // another sound.
    EXPECT_NE(first, second);
    mixer->SetSampleVolume(first, 5);  // stale: ignored
    EXPECT_EQ(mixer->SampleVolume(second), 127);
    EXPECT_EQ(mixer->Status(first), SampleStatus::kFree);
    // Starts at 1 because second already holds a slot. The slot of first must be free again, or
    // the last of these allocations would fail.
    for (int i = 1; i < Mixer::kMaxSamples; ++i)
        EXPECT_NE(mixer->AllocateSample(), kNoSample);
    EXPECT_EQ(mixer->AllocateSample(), kNoSample);
}

TEST(MixerTest, ReleasedDevicePausesEffectsWhileMusicPlays) {
    auto mixer = audiotest::MakeMixer();
    SampleHandle effect = Playing(*mixer, 1000, 1000, 127, 63);
    SampleHandle music = Playing(*mixer, 1000, 2000, 127, 63);
    mixer->SetSampleMusic(music, true);
    mixer->SetMasterVolume(0);  // music ignores the master volume
    // Only the first release changes the state, hence true and then false. While released, the
    // effect is held at 0 and the music moves on by 100 frames * 4 bytes = 400.
    EXPECT_TRUE(mixer->ReleaseDevice());
    EXPECT_FALSE(mixer->ReleaseDevice());
    auto out = audiotest::Pull(*mixer, 100);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(mixer->SamplePosition(effect), 0u);
    EXPECT_EQ(mixer->SamplePosition(music), 400u);
    EXPECT_TRUE(mixer->ReacquireDevice());
    mixer->SetMasterVolume(127);
    EXPECT_EQ(audiotest::Pull(*mixer, 100)[0], 3000);
}

TEST(MixerTest, EndCallbackStaysForARestartAndFinishSampleRunsItAtOnce) {
    auto mixer = audiotest::MakeMixer();
    std::vector<SampleHandle> ended;
    SampleHandle sample = Playing(*mixer, 100, 1000, 127, 63);
    mixer->RegisterEndCallback(sample, [&ended](SampleHandle s) { ended.push_back(s); });
    audiotest::Pull(*mixer, 150);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(mixer->Status(sample), SampleStatus::kDone);
    mixer->StartSample(sample);  // played again: ends again, through the same callback
    audiotest::Pull(*mixer, 150);
    EXPECT_EQ(ended.size(), 2u);

    mixer->StartSample(sample);
    // No frame is pulled here, so the callback has to run before FinishSample returns.
    mixer->FinishSample(sample);
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_EQ(mixer->Status(sample), SampleStatus::kDone);
    // An empty function removes the callback, so the list stays at three entries.
    mixer->RegisterEndCallback(sample, {});
    mixer->FinishSample(sample);
    EXPECT_EQ(ended, std::vector<SampleHandle>(3, sample));
}

TEST(MixerTest, TimersFireOnTheMixedClock) {
    auto mixer = audiotest::MakeMixer();
    int fired = 0;
    auto countFire = [&fired] { ++fired; };
    const int timer = mixer->RegisterTimer(countFire);
    ASSERT_GE(timer, 0);
    mixer->SetTimerPeriod(timer, 100000);  // 100 ms = 2205 frames
    audiotest::Pull(*mixer, 3000);
    EXPECT_EQ(fired, 0);  // not started
    // The period counts from here, not from registration: the 3000 frames already mixed don't
    // matter, 2204 more are one short, and the next one fires.
    mixer->StartTimer(timer);
    audiotest::Pull(*mixer, 2204);
    EXPECT_EQ(fired, 0);
    audiotest::Pull(*mixer, 1);
    EXPECT_EQ(fired, 1);
    // One long pull fires once for each period it spans, here three times.
    audiotest::Pull(*mixer, 2205 * 3);
    EXPECT_EQ(fired, 4);
    mixer->ReleaseTimer(timer);
    audiotest::Pull(*mixer, 5000);
    EXPECT_EQ(fired, 4);
    for (int i = 0; i < Mixer::kMaxTimers; ++i)
        EXPECT_GE(mixer->RegisterTimer(countFire), 0);
    EXPECT_EQ(mixer->RegisterTimer(countFire), -1);
}

TEST(MixerTest, ATimerMayReleaseItselfFromItsCallback) {
    auto mixer = audiotest::MakeMixer();
    int fired = 0;
    int timer = -1;
    // The lambda takes timer by reference because its number is known only after RegisterTimer
    // returns; the callback first runs later, inside Pull.
    timer = mixer->RegisterTimer([&] {
        ++fired;
        mixer->ReleaseTimer(timer);
    });
    ASSERT_GE(timer, 0);
    mixer->SetTimerPeriod(timer, 1000);  // 22 frames: many periods in one pull
    mixer->StartTimer(timer);
    // 1000 frames span about 45 periods, so the release has to take effect within this pull to
    // keep the count at 1.
    audiotest::Pull(*mixer, 1000);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(mixer->RegisterTimer(nullptr), -1);
}

TEST(MixerTest, ATimerPeriodBeyond32BitsOfMicrosecondsDoesNotWrap) {
    // A CD track of 71.6 minutes and 1 s: wrapped to 32 bits, the period would be 1 s.
    auto mixer = audiotest::MakeMixer();
    int fired = 0;
    const int timer = mixer->RegisterTimer([&fired] { ++fired; });
    ASSERT_GE(timer, 0);
    mixer->SetTimerPeriod(timer, (uint64_t{1} << 32) + 1000000);
    mixer->StartTimer(timer);
    // Two seconds are long enough for a wrapped period of 1 s to show itself.
    audiotest::Pull(*mixer, Mixer::kRate * 2);
    EXPECT_EQ(fired, 0);
    mixer->ReleaseTimer(timer);
}

TEST(MixerTest, StreamPlaysItsTwoBuffersInLoadOrder) {
    auto mixer = audiotest::MakeMixer();
    SampleHandle stream = mixer->AllocateSample();
    ASSERT_TRUE(mixer->SetSampleStream(stream, 1));
    mixer->StartSample(stream);
    EXPECT_EQ(audiotest::Pull(*mixer, 10)[0], 0);  // dry: silent, still playing
    const std::vector<int16_t> a(50, 100), b(50, 200);
    // The result is the index of a buffer that can be loaded, or -1 while both are full. Loading a
    // full buffer is refused and leaves its data alone.
    EXPECT_EQ(mixer->SampleBufferReady(stream), 0);
    EXPECT_TRUE(mixer->LoadSampleBuffer(stream, 0, a.data(), a.size() * 2));
    EXPECT_EQ(mixer->SampleBufferReady(stream), 1);
    EXPECT_FALSE(mixer->LoadSampleBuffer(stream, 0, b.data(), b.size() * 2));
    EXPECT_TRUE(mixer->LoadSampleBuffer(stream, 1, b.data(), b.size() * 2));
    EXPECT_EQ(mixer->SampleBufferReady(stream), -1);
    audiotest::Pull(*mixer, 10);
    EXPECT_EQ(mixer->SamplePosition(stream), 10u * 2);  // mono bytes into the playing buffer
    // Ten of a's 50 frames are already played, so output frames 0 to 39 still hold 100 and frame
    // 40 is the first of b. Output is stereo, hence the factor 2.
    auto out = audiotest::Pull(*mixer, 50);
    EXPECT_EQ(out[2 * 39], 100);
    EXPECT_EQ(out[2 * 39 + 1], 100);  // mono on both sides
    EXPECT_EQ(out[2 * 40], 200);
    EXPECT_EQ(mixer->SampleBufferReady(stream), 0);
    EXPECT_EQ(mixer->StreamQueued(stream), 1);
    // Only 40 frames of b are left, so this pull runs the stream dry, which must not end it.
    audiotest::Pull(*mixer, 100);
    EXPECT_EQ(mixer->StreamQueued(stream), 0);
    EXPECT_EQ(mixer->Status(stream), SampleStatus::kPlaying);
}

TEST(MixerTest, WavDecodingConvertsToTheMixFormatAndNamesBadImages) {
    std::vector<int16_t> mono(11025, 1234);  // half a second at 22050 Hz, mono
    auto image = platform::EncodeWav(mono.data(), mono.size(), 1, 22050);
    std::string error;
    auto pcm = platform::PcmBuffer::DecodeWav(image.data(), image.size(), error);
    ASSERT_NE(pcm, nullptr) << error;
    EXPECT_EQ(pcm->FrameCount(), 11025u);
    EXPECT_EQ(pcm->LengthMs(), 500u);
    EXPECT_EQ(pcm->Data()[1], 1234);

    std::vector<int16_t> slow(11025 * 2, 500);  // one second at 11025 Hz, stereo
    image = platform::EncodeWav(slow.data(), slow.size(), 2, 11025);
    pcm = platform::PcmBuffer::DecodeWav(image.data(), image.size(), error);
    ASSERT_NE(pcm, nullptr) << error;
    EXPECT_NEAR(static_cast<double>(pcm->FrameCount()), 22050.0, 64.0);

    // The RIFF and WAVE tags are in their places but no valid chunk follows, so checking the tags
    // alone is not enough.
    const char junk[] = "RIFF....WAVEnothing";
    EXPECT_EQ(platform::PcmBuffer::DecodeWav(junk, sizeof junk, error), nullptr);
    EXPECT_EQ(error, "The sound image is not a readable WAV file.");
    EXPECT_EQ(platform::PcmBuffer::LoadWav("/nonexistent/x.wav", error), nullptr);
    EXPECT_EQ(error, "Can't read \"/nonexistent/x.wav\".");
}

// The real output on SDL's dummy driver: the device's thread mixes and runs the end callback
// while this thread changes the sample under the lock.
TEST(MixerTest, DeviceThreadMixesAndCallsBackWhileTheGameChangesSamples) {
    // Must come before Open, because SDL reads the driver name when its audio starts.
    const testsupport::ScopedEnv env{{"SDL_AUDIODRIVER", "dummy"}};
    Mixer mixer(std::make_unique<platform::SdlAudioBackend>());
    ASSERT_TRUE(mixer.Open());
    std::atomic<bool> threadEnded{false};
    SampleHandle sample = mixer.AllocateSample();
    mixer.SetSampleData(sample, audiotest::Constant(2205, 1000));  // 100 ms
    mixer.RegisterEndCallback(sample, [&threadEnded](SampleHandle) { threadEnded = true; });
    mixer.StartSample(sample);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int round = 0;
    // The lock is taken anew in each round so that the device thread can mix in between. The
    // deadline ends the loop if the callback never comes.
    while (!threadEnded && std::chrono::steady_clock::now() < until) {
        std::lock_guard<std::recursive_mutex> hold(mixer.Mutex());
        mixer.SetSampleVolume(sample, 1 + (round++ % 127));
        mixer.SetSamplePan(sample, round % 128);
    }
    EXPECT_TRUE(threadEnded);
    EXPECT_GT(mixer.MixedFrames(), 2205u);
    // threadEnded is declared after the mixer and so destroyed before it; the device is closed
    // while the flag the callback writes still exists.
    mixer.Close();
}

}  // namespace
