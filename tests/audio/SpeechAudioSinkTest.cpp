/*
 * Feeds PCM blocks to a SpeechAudioSink and pulls the result out of a mixer, so the tests see both
 * the codes the sink answers with and the samples that are heard. Calls follow one order:
 * WaveFormatSet, Claim, Start, then DataSet to store bytes and TryToSendBufOut to pass them on.
 * Playback advances as Pull takes frames, which makes the position predictable. Positions and
 * totals count bytes of the engine's format, not mixer frames.
 */
#include "platform/speech/SpeechAudioSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/audio/AudioFixtures.h"

using platform::SpeechAudioSink;

namespace {

// The default format is used as it stands; the numbers below rely on it being 16-bit mono at 44100
// bytes a second, so a frame is 2 bytes.
platform::WaveFormat Mono() {
    return platform::WaveFormat{};
}

TEST(SpeechAudioSinkTest, StateMachineAnswersWithItsCodes) {
    auto mixer = audiotest::MakeMixer();
    SpeechAudioSink sink(*mixer);
    const int16_t data[4] = {1, 2, 3, 4};
    uint64_t value = 0;
    uint32_t free = 0;
    // No format yet: every state operation, and nothing to pump.
    EXPECT_EQ(sink.DataSet(data, sizeof data), SpeechAudioSink::kNoFormat);
    EXPECT_EQ(sink.Claim(), SpeechAudioSink::kNoFormat);
    EXPECT_EQ(sink.Start(), SpeechAudioSink::kNoFormat);
    EXPECT_EQ(sink.FreeSpace(&free), SpeechAudioSink::kNoFormat);
    EXPECT_EQ(sink.PosnGet(&value), SpeechAudioSink::kNoFormat);
    EXPECT_EQ(sink.ToFileTime(0, &value), SpeechAudioSink::kNoFormat);
    EXPECT_FALSE(sink.TryToSendBufOut());
    // The null pointer is refused before the missing format is noticed, otherwise this would
    // answer kNoFormat like the calls above.
    EXPECT_EQ(sink.DataSet(nullptr, 4), SpeechAudioSink::kInvalidArgument);

    platform::WaveFormat twelveBit = Mono();
    twelveBit.bitsPerSample = 12;
    EXPECT_EQ(sink.WaveFormatSet(&twelveBit), SpeechAudioSink::kInvalidArgument);
    const platform::WaveFormat mono = Mono();
    ASSERT_EQ(sink.WaveFormatSet(&mono), SpeechAudioSink::kOk);
    EXPECT_EQ(sink.DataSet(data, sizeof data), SpeechAudioSink::kNotClaimed);
    EXPECT_EQ(sink.Start(), SpeechAudioSink::kNotClaimed);
    EXPECT_EQ(sink.UnClaim(), SpeechAudioSink::kNotClaimed);
    EXPECT_EQ(sink.Claim(), SpeechAudioSink::kOk);
    EXPECT_EQ(sink.Claim(), SpeechAudioSink::kAlreadyClaimed);
    // Claimed but not started, the sink already stores data; it waits there until Start.
    EXPECT_EQ(sink.DataSet(data, sizeof data), SpeechAudioSink::kOk);
    EXPECT_EQ(sink.Start(), SpeechAudioSink::kOk);  // sends what was received at once
    EXPECT_EQ(audiotest::Pull(*mixer, 1)[0], 1);
    EXPECT_EQ(sink.Start(), SpeechAudioSink::kAlreadyStarted);
    EXPECT_EQ(sink.TotalGet(&value), SpeechAudioSink::kOk);
    // Four 16-bit samples are 8 bytes; the DataSet calls refused earlier added nothing.
    EXPECT_EQ(value, 8u);
    EXPECT_FALSE(sink.TryToSendBufOut());  // nothing new
    EXPECT_EQ(sink.Stop(), SpeechAudioSink::kOk);
    // Stop goes back one step, to claimed, so UnClaim is still a separate call.
    EXPECT_EQ(sink.GetState(), SpeechAudioSink::kStateClaimed);
    EXPECT_EQ(sink.UnClaim(), SpeechAudioSink::kOk);
    EXPECT_EQ(sink.BookMark(), SpeechAudioSink::kFail);
    // Free space needs a format but no claim, and the buffer is empty again because Start sent its
    // 8 bytes.
    EXPECT_EQ(sink.FreeSpace(&free), SpeechAudioSink::kOk);
    EXPECT_EQ(free, SpeechAudioSink::kBufferBytes);
}

TEST(SpeechAudioSinkTest, ABurstGrowsTheBufferAndGoesOutInOneLoad) {
    auto mixer = audiotest::MakeMixer();
    SpeechAudioSink sink(*mixer);
    const platform::WaveFormat mono = Mono();
    ASSERT_EQ(sink.WaveFormatSet(&mono), SpeechAudioSink::kOk);
    ASSERT_EQ(sink.Claim(), SpeechAudioSink::kOk);
    ASSERT_EQ(sink.Start(), SpeechAudioSink::kOk);
    const std::vector<int16_t> burst(25000, 3000);  // 50000 bytes
    ASSERT_EQ(sink.DataSet(burst.data(), 50000), SpeechAudioSink::kOk);
    // One buffer holds the whole 50000 bytes, so a single send is enough. The growth belongs to
    // that buffer; its successor starts at kBufferBytes again.
    EXPECT_EQ(sink.CurrentCapacity(), 88400u);
    ASSERT_TRUE(sink.TryToSendBufOut());
    EXPECT_EQ(sink.CurrentCapacity(), SpeechAudioSink::kBufferBytes);  // the next buffer

    uint64_t position = 0;
    ASSERT_EQ(sink.PosnGet(&position), SpeechAudioSink::kOk);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(audiotest::Pull(*mixer, 100)[0], 3000);
    ASSERT_EQ(sink.PosnGet(&position), SpeechAudioSink::kOk);
    EXPECT_EQ(position, 200u);
    // Asks for 100 frames more than the 24900 left: the position must stop at the bytes sent and
    // not count the silence after them.
    audiotest::Pull(*mixer, 25000);
    uint64_t total = 0;
    sink.PosnGet(&position);
    sink.TotalGet(&total);
    EXPECT_EQ(position, 50000u);
    EXPECT_EQ(position, total);

    // Two sends queued: the older one plays and the position counts from its start.
    ASSERT_EQ(sink.DataSet(burst.data(), 1000), SpeechAudioSink::kOk);
    ASSERT_TRUE(sink.TryToSendBufOut());
    ASSERT_EQ(sink.DataSet(burst.data(), 1000), SpeechAudioSink::kOk);
    ASSERT_TRUE(sink.TryToSendBufOut());
    ASSERT_EQ(sink.DataSet(burst.data(), 1000), SpeechAudioSink::kOk);
    EXPECT_FALSE(sink.TryToSendBufOut());  // no free stream buffer: it waits
    audiotest::Pull(*mixer, 100);
    sink.PosnGet(&position);
    EXPECT_EQ(position, 50200u);
    audiotest::Pull(*mixer, 500);
    sink.PosnGet(&position);
    // Of the 600 frames pulled since the burst, 500 finish the older send and 100 come from the
    // next: 50000 + 1000 + 200. The finished send frees a stream buffer, so the waiting bytes can
    // go.
    EXPECT_EQ(position, 51200u);
    EXPECT_TRUE(sink.TryToSendBufOut());
}

TEST(SpeechAudioSinkTest, EightBitStereoAndOtherRatesPlayAtTheMixersRate) {
    struct Case {
        uint16_t channels;
        uint16_t bits;
        uint32_t rate;
        std::vector<uint8_t> frame;  // one frame of the engine's format, repeated
        int16_t heard;               // the left output sample
    };
    // 8-bit samples are unsigned with silence at 128: 192 becomes (192 - 128) * 256 = 16384, and
    // 64 becomes -16384. The 16-bit bytes are little-endian, so 0x10, 0x27 is 0x2710, or 10000.
    const Case cases[] = {
        {1, 8, 11025, {192}, 16384},
        {1, 16, 44100, {0x10, 0x27}, 10000},
        {2, 8, 22050, {64, 64}, -16384},
        {2, 16, 16000, {0x10, 0x27, 0x10, 0x27}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) +
                     " bits, " + std::to_string(c.rate) + " Hz");
        auto mixer = audiotest::MakeMixer();
        SpeechAudioSink sink(*mixer);
        platform::WaveFormat format;
        format.channels = c.channels;
        format.bitsPerSample = c.bits;
        format.samplesPerSec = c.rate;
        format.blockAlign = static_cast<uint16_t>(c.frame.size());
        format.avgBytesPerSec = c.rate * format.blockAlign;
        ASSERT_EQ(sink.WaveFormatSet(&format), SpeechAudioSink::kOk);
        ASSERT_EQ(sink.Claim(), SpeechAudioSink::kOk);
        ASSERT_EQ(sink.Start(), SpeechAudioSink::kOk);
        // Half a second of the engine's audio is half a second of the mixer's.
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < c.rate / 2; ++i)
            data.insert(data.end(), c.frame.begin(), c.frame.end());
        ASSERT_EQ(sink.DataSet(data.data(), data.size()), SpeechAudioSink::kOk);
        ASSERT_TRUE(sink.TryToSendBufOut());
        EXPECT_EQ(audiotest::Pull(*mixer, platform::Mixer::kRate / 4)[0], c.heard);
        uint64_t position = 0;
        ASSERT_EQ(sink.PosnGet(&position), SpeechAudioSink::kOk);
        // The position is in the engine's bytes whatever the mixer's rate: 16-bit stereo at 16000
        // Hz gives 32000 bytes of data, of which about 16000 are played. The 8 bytes of tolerance
        // leave room for rate conversion.
        EXPECT_NEAR(static_cast<double>(position), static_cast<double>(data.size()) / 2.0, 8.0)
            << "a quarter second played of half a second";
    }
}

TEST(SpeechAudioSinkTest, FileTimeCountsFromCreationAtTheByteRate) {
    auto mixer = audiotest::MakeMixer();
    SpeechAudioSink sink(*mixer);
    const platform::WaveFormat mono = Mono();
    ASSERT_EQ(sink.WaveFormatSet(&mono), SpeechAudioSink::kOk);
    uint64_t start = 0, later = 0;
    ASSERT_EQ(sink.ToFileTime(0, &start), SpeechAudioSink::kOk);
    ASSERT_EQ(sink.ToFileTime(44100, &later), SpeechAudioSink::kOk);
    EXPECT_EQ(later - start, 10000000u);  // one second in 100 ns
    // This is 1970-01-01 as a Windows file time, counted from 1601, so byte 0 must map to a later
    // date and not to zero.
    EXPECT_GT(start, 116444736000000000ull);
    EXPECT_EQ(sink.ToFileTime(0, nullptr), SpeechAudioSink::kInvalidArgument);
}

}  // namespace
