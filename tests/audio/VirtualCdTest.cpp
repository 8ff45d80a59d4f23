/*
 * Builds CD folders of WAV tracks with constant sample levels and plays them through the mixer, so
 * the level heard tells which track is playing. Tracks share one timeline in milliseconds, used by
 * both Play and Position. Time advances as Pull takes frames, 22050 to the second.
 */
#include "platform/audio/VirtualCd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/audio/WavEncoder.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/ScopedTempDir.h"

namespace {

void WriteTrack(const std::string& folder, const char* name, int ms, int16_t level) {
    std::filesystem::create_directories(folder + "/cdaudio");
    // Multiplies before dividing, since 500 / 1000 would be 0: 500 ms give 11025 frames, or 22050
    // samples in stereo.
    std::vector<int16_t> samples(static_cast<size_t>(ms) * 22050 / 1000 * 2, level);
    ASSERT_TRUE(platform::WriteWav(folder + "/cdaudio/" + name, samples, 2, 22050));
}

TEST(VirtualCdTest, TracksLieEndToEndAndAMissingTrackIsEmpty) {
    const testsupport::ScopedTempDir folder("audio");
    auto mixer = audiotest::MakeMixer();
    EXPECT_EQ(platform::VirtualCd::Open(*mixer, folder.Path()), nullptr);  // no drive

    WriteTrack(folder.Path(), "track01.wav", 500, 1000);
    WriteTrack(folder.Path(), "TRACK03.WAV", 300, 3000);  // names match without letter case
    auto cd = platform::VirtualCd::Open(*mixer, folder.Path());
    ASSERT_NE(cd, nullptr);
    // The count is the highest track number, not the number of files; track 2 is an empty stretch
    // at 500.
    EXPECT_EQ(cd->TrackCount(), 3);
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(cd->TrackInfo(1, start, end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 500u);
    ASSERT_TRUE(cd->TrackInfo(2, start, end));
    EXPECT_EQ(start, end);
    ASSERT_TRUE(cd->TrackInfo(3, start, end));
    EXPECT_EQ(start, 500u);
    EXPECT_EQ(end, 800u);
    EXPECT_FALSE(cd->TrackInfo(4, start, end));
    EXPECT_EQ(cd->Play(500, 500), 0);  // an empty range
}

TEST(VirtualCdTest, PlaysFromAnOffsetAsMusicAtItsOwnVolume) {
    const testsupport::ScopedTempDir folder("audio");
    WriteTrack(folder.Path(), "track01.wav", 500, 1000);
    WriteTrack(folder.Path(), "track02.wav", 300, 3000);
    auto mixer = audiotest::MakeMixer();
    auto cd = platform::VirtualCd::Open(*mixer, folder.Path());
    ASSERT_NE(cd, nullptr);
    // Track 2 starts at 500, so 600 lies 100 ms into it and its level of 3000 is heard.
    ASSERT_EQ(cd->Play(600, 800), 1);
    EXPECT_EQ(cd->Position(), 600u);
    mixer->SetMasterVolume(0);  // the CD is not a sound effect
    mixer->ReleaseDevice();
    EXPECT_EQ(audiotest::Pull(*mixer, 2205)[0], 3000);
    EXPECT_EQ(cd->Position(), 700u);
    cd->SetVolume(127 / 5);
    EXPECT_EQ(cd->Volume(), 25);
    // In whole numbers this is 590; the tolerance allows for rounding.
    EXPECT_NEAR(audiotest::Pull(*mixer, 10)[0], 3000 * 25 / 127, 1);
    audiotest::Pull(*mixer, 22050);  // past the track's end: silent, at its end
    EXPECT_EQ(audiotest::Pull(*mixer, 10)[0], 0);
    EXPECT_EQ(cd->Position(), 800u);
    cd->Stop();
    EXPECT_EQ(cd->Position(), 800u);
}

}  // namespace
