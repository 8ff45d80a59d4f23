/*
 * Checks how sounds compete for channels and instances, how position sets their volume and pan,
 * and how the cache, the CD tracks and the opening of the device behave. The fixture writes real
 * WAV files to a temporary folder and opens a manager on the fake backend, so a sound runs out
 * only when a test pulls frames past its end. Tests get a Sound from the manager's cache by its
 * path, and playing it takes one of the manager's channels. The disk-driver test uses SDL's output
 * instead and reads back the recorded samples.
 */
#include "sound/SoundManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/ZelError.h"
#include "platform/audio/WavEncoder.h"
#include "sound/Sound.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// A manager on the test backend, its sounds and CD in a temporary folder.
class SoundManagerTest : public ::testing::Test {
protected:
    // May be called again within a test. The new manager is built before the old one is destroyed,
    // and sounds of the old one must be fetched again. The folder is declared before the manager,
    // so it is destroyed after it.
    void Open(int maxSounds) {
        manager_ = std::make_unique<SoundManager>(true, maxSounds, folder_.Path(), [](bool) {
            return std::make_unique<audiotest::FakeBackend>();
        });
    }
    // Writes stereo at the mixer's own rate, so one frame in the file is one pulled frame. A
    // failed write is reported with EXPECT, since ASSERT can't be used in a function that returns
    // a value.
    std::string Tone(const std::string& name, int frames, int16_t level = 8000) {
        const std::string path = folder_.Path() + "/" + name;
        std::vector<int16_t> samples(static_cast<size_t>(frames) * 2, level);
        EXPECT_TRUE(platform::WriteWav(path, samples, 2, 22050));
        return path;
    }
    std::vector<int16_t> Pull(int frames) { return audiotest::Pull(manager_->GetMixer(), frames); }

    testsupport::ScopedTempDir folder_{"audio"};
    std::unique_ptr<SoundManager> manager_;
};

TEST_F(SoundManagerTest, OpensWithTheOtherPreferenceAndFailsWithTheDeviceMessage) {
    std::vector<bool> tried;
    // Opens only on the second attempt, so the list shows that the manager tries the given
    // preference first and then its opposite.
    auto secondOnly = [&tried](bool waveOut) {
        tried.push_back(waveOut);
        return std::make_unique<audiotest::FakeBackend>(tried.size() == 2);
    };
    SoundManager manager(true, 8, folder_.Path(), secondOnly);
    EXPECT_EQ(tried, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager.HasCd());

    auto never = [](bool) { return std::make_unique<audiotest::FakeBackend>(false); };
    try {
        SoundManager failing(false, 8, folder_.Path(), never);
        FAIL() << "opened without a device";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Can't open sound device.");
    }
}

TEST_F(SoundManagerTest, NegativeMaxSoundsIsNoChannelAtAll) {
    Open(-5);
    // A negative maximum counts as 0, and the limit can't be raised above it. Sounds still load,
    // but even kStealAlways finds no channel to take.
    EXPECT_EQ(manager_->SetChannelLimit(10), 0);
    Sound* sound = SoundManager::GetSound(manager_.get(), Tone("a.wav", 100), 1);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Play(SoundManager::kStealAlways), SoundManager::kNone);
}

TEST_F(SoundManagerTest, VolumeAndPanFollowDistanceAndEarAxis) {
    Open(16);
    manager_->UpdateListener({0, 0, 0}, {1, 0, 0}, 0);
    struct Case {
        Vertex3 point;
        int volume, pan;
    };
    // With range 10 the volumes fit a straight fall from full at distance 1 to a quarter at 10:
    // distance 4 gives 1 - 0.75 * 3 / 9 = 0.75, or 95 of 127. Beyond the range they halve as the
    // distance doubles, so 20 gives 15. Pan depends on direction alone: 119 along the ear axis, 8
    // against it, 63 across it or at the listener.
    const Case cases[] = {
        {{1, 0, 0}, 127, 119}, {{0.5f, 0, 0}, 127, 119}, {{10, 0, 0}, 31, 119},
        {{20, 0, 0}, 15, 119}, {{-10, 0, 0}, 31, 8},     {{0, 10, 0}, 31, 63},
        {{0, 0, 0}, 127, 63},  {{0, -4, 0}, 95, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager_->VolumeFor(c.point, 10.0), c.volume) << c.point.x << "," << c.point.y;
        EXPECT_EQ(manager_->PanFor(c.point), c.pan) << c.point.x << "," << c.point.y;
    }
    // Without an ear axis there is no left or right, so the pan falls back to the centre.
    manager_->UpdateListener({0, 0, 0}, {0, 0, 0}, 0);
    EXPECT_EQ(manager_->PanFor({5, 0, 0}), 63);
}

// Fills all 16 channels with one long sound at the given volumes.
void Fill(Sound& sound, const std::vector<int>& volumes, int flags = 0) {
    // On a fresh manager entry i lands in channel i, which the expected numbers rely on. The
    // length of the list sets how many channels are filled.
    for (int volume : volumes)
        ASSERT_NE(sound.Start(flags, volume, 63), SoundManager::kNone);
}

TEST_F(SoundManagerTest, StealingTakesTheQuietestAsTheFlagsAllow) {
    Open(16);
    const std::string file = Tone("long.wav", 22050);
    std::vector<int> volumes(16, 100);
    volumes[5] = volumes[9] = 20;  // equally quiet: the last one is taken
    struct Case {
        int flags, volume, expected;
    };
    // Without a steal flag a full manager refuses. kStealAlways takes channel 9 even for a quieter
    // sound, while kStealIfLouder refuses 10 against 20 but accepts an equal 20.
    const Case cases[] = {
        {0, 127, SoundManager::kNone},
        {SoundManager::kStealAlways, 10, 9},
        {SoundManager::kStealIfLouder, 10, SoundManager::kNone},
        {SoundManager::kStealIfLouder, 20, 9},
    };
    for (const Case& c : cases) {
        Open(16);
        // 32 instances are more than the 16 channels, so only the channels can run out here.
        Sound* sound = SoundManager::GetSound(manager_.get(), file, 32);
        Fill(*sound, volumes);
        Sound* next = SoundManager::GetSound(manager_.get(), file, 32);
        EXPECT_EQ(next->Start(c.flags, c.volume, 63), c.expected) << c.flags << " " << c.volume;
        EXPECT_EQ(manager_->GetActiveCount(), 16);
    }
    // Sounds played with flag 8 are never taken.
    Open(16);
    Sound* kept = SoundManager::GetSound(manager_.get(), file, 32);
    Fill(*kept, volumes, SoundManager::kKeep);
    EXPECT_EQ(kept->Start(SoundManager::kStealAlways, 127, 63), SoundManager::kNone);
}

TEST_F(SoundManagerTest, EquallyLoudChannelsGiveUpTheOneFurthestAlong) {
    const std::string file = Tone("long.wav", 22050);
    Open(16);
    Sound* sound = SoundManager::GetSound(manager_.get(), file, 32);
    Fill(*sound, std::vector<int>(16, 100));
    // All at position 0: nothing to take, whatever the flags.
    EXPECT_EQ(sound->Start(SoundManager::kStealAlways, 127, 63), SoundManager::kNone);

    Open(16);
    sound = SoundManager::GetSound(manager_.get(), file, 32);
    Fill(*sound, std::vector<int>(4, 100));
    Pull(50);
    Fill(*sound, std::vector<int>(4, 100));
    Pull(100);  // channels 0 to 3 at 150 frames, 4 to 7 at 100
    Fill(*sound, std::vector<int>(8, 100));
    EXPECT_EQ(sound->Start(SoundManager::kStealIfLouder, 99, 63), SoundManager::kNone);
    // Volume 99 is below the playing 100 and is refused, but an equal 100 may take a channel.
    // Channels 0 to 3 tie at 150 frames and the first is taken, whereas among equally quiet ones
    // it is the last.
    EXPECT_EQ(sound->Start(SoundManager::kStealIfLouder, 100, 63), 0);
}

TEST_F(SoundManagerTest, InstancesAreTakenLikeChannels) {
    Open(16);
    Sound* sound = SoundManager::GetSound(manager_.get(), Tone("gun.wav", 22050), 2);
    ASSERT_EQ(sound->Start(0, 50, 63), 0);
    ASSERT_EQ(sound->Start(0, 30, 63), 1);
    // Fourteen channels are still free; it is the sound's two instances that have run out.
    EXPECT_EQ(sound->Start(0, 127, 63), SoundManager::kNone);
    EXPECT_EQ(sound->PickInstance(29, SoundManager::kStealIfLouder), SoundManager::kNone);
    // The quietest instance has volume 30, so 29 is refused and 30 takes it. Picking it also stops
    // it, which is why one channel stays active afterwards.
    EXPECT_EQ(sound->PickInstance(30, SoundManager::kStealIfLouder), 1);
    EXPECT_EQ(manager_->GetActiveCount(), 1);
}

TEST_F(SoundManagerTest, SamplesEndOnTheMixerThreadAndFreeTheirChannel) {
    Open(1);
    Sound* sound = SoundManager::GetSound(manager_.get(), Tone("short.wav", 100), 1);
    ASSERT_EQ(sound->Play(0), 0);
    EXPECT_EQ(manager_->GetActiveCount(), 1);
    // The sound ends after 100 of these frames, and its end callback frees the channel inside the
    // pull, without a call to Update.
    Pull(200);
    EXPECT_EQ(manager_->GetActiveCount(), 0);
    EXPECT_EQ(sound->Play(0), 0);  // channel and instance free again
    Pull(50);
    EXPECT_EQ(Pull(1)[0], 8000);
    sound->Stop();
    EXPECT_EQ(Pull(1)[0], 0);
    // A looping sound plays on until stopped.
    ASSERT_EQ(sound->Play(SoundManager::kLoop), 0);
    Pull(1000);
    EXPECT_EQ(manager_->GetActiveCount(), 1);
    manager_->StopAll();
    EXPECT_EQ(manager_->GetActiveCount(), 0);
}

TEST_F(SoundManagerTest, ListenerUpdatesRepositionChannelsAndFollowOnlyLiveObjects) {
    Open(4);
    Sound* sound = SoundManager::GetSound(manager_.get(), Tone("loop.wav", 1000), 4);
    bool alive = true;
    Vertex3 objectAt{10, 0, 0};
    // Captures locals of this test by reference, so it must not be called once the test body has
    // ended. Returning false means that the object is gone.
    manager_->SetObjectLocator([&](int32_t id, int32_t, Vertex3& position) {
        if (id != 7 || !alive)
            return false;
        position = objectAt;
        return true;
    });
    manager_->UpdateListener({0, 0, 0}, {1, 0, 0}, 0);
    platform::Mixer& mixer = manager_->GetMixer();
    const int plain = sound->Start(SoundManager::kLoop, 40, 10);
    const int fixed = sound->PlayAt({-10, 0, 0}, SoundManager::kLoop, true, 10.0);
    const int following = sound->PlayFollowing(7, objectAt, SoundManager::kLoop, true, 10.0);
    ASSERT_NE(following, SoundManager::kNone);
    auto sampleOf = [&](int channel) { return manager_->ChannelSample(channel); };
    EXPECT_EQ(mixer.SampleVolume(sampleOf(following)), 31);
    EXPECT_EQ(mixer.SamplePan(sampleOf(fixed)), 8);

    objectAt = {1, 0, 0};
    // The ear axis is turned round, so the fixed sound at x = -10 moves from pan 8 to 119. The
    // followed object is now at distance 1, so its volume rises from 31 to 127.
    manager_->UpdateListener({0, 0, 0}, {-1, 0, 0}, 100);
    EXPECT_EQ(mixer.SampleVolume(sampleOf(plain)), 127);  // kind 0: back to 127, 63
    EXPECT_EQ(mixer.SamplePan(sampleOf(plain)), 63);
    EXPECT_EQ(mixer.SamplePan(sampleOf(fixed)), 119);
    EXPECT_EQ(mixer.SampleVolume(sampleOf(following)), 127);

    alive = false;  // gone: the sound stays where the object was last
    manager_->UpdateListener({0, 0, 0}, {-1, 0, 0}, 200);
    EXPECT_EQ(mixer.SampleVolume(sampleOf(following)), 127);
    // Channels are matched by the object's id, which works although the locator no longer finds
    // the object.
    manager_->StopChannelsOf(7);
    EXPECT_EQ(manager_->GetActiveCount(), 2);

    // Too far to be heard: never starts, also not when the listener comes closer.
    EXPECT_EQ(sound->PlayAt({1000, 0, 0}, 0, true, 1.0), SoundManager::kNone);
    // From here the sound would be at distance 1 and fully loud, so a sound kept waiting would
    // show up in the count.
    manager_->UpdateListener({999, 0, 0}, {1, 0, 0}, 300);
    EXPECT_EQ(manager_->GetActiveCount(), 2);
}

TEST_F(SoundManagerTest, TheCacheSharesByExactNameAndRemembersMissingFiles) {
    Open(4);
    const std::string file = Tone("shared.wav", 100);
    Sound* first = SoundManager::GetSound(manager_.get(), file, 1);
    Sound* second = SoundManager::GetSound(manager_.get(), file, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 2);
    // 100 frames at 22050 Hz last 4.5 ms, cut to 4.
    EXPECT_EQ(first->Length(), 4);

    const std::string missing = folder_.Path() + "/missing.wav";
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), missing, 1), nullptr);
    Tone("missing.wav", 100);  // read once only: it stays missing
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), missing, 1), nullptr);
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), "", 1), nullptr);
    EXPECT_EQ(SoundManager::GetSound(nullptr, file, 1), nullptr);

    first->Release();
    // One reference is left, so the purge must keep the sound. GetSound then raises the count to
    // 2, and the two releases after it bring it to 0. After the second purge first must not be
    // used any more.
    manager_->PurgeReleased();
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), file, 1), first);  // still held once
    first->Release();
    first->Release();
    manager_->PurgeReleased();
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), file, 1)->RefCount(), 1);

    // A file that is not a sound is cached but never plays.
    std::ofstream(folder_.Path() + "/junk.wav") << "not a sound";
    // The temporary stream above is closed at the end of its statement, so the text is on disk
    // before it is read.
    Sound* junk = SoundManager::GetSound(manager_.get(), folder_.Path() + "/junk.wav", 1);
    ASSERT_NE(junk, nullptr);
    EXPECT_EQ(junk->Length(), -1);
    EXPECT_EQ(junk->Play(SoundManager::kStealAlways), SoundManager::kNone);
}

TEST_F(SoundManagerTest, CdTrackRestartsAfterItsLengthAndDropsATooLargeOffset) {
    std::filesystem::create_directories(folder_.Path() + "/cdaudio");
    Tone("cdaudio/track01.wav", 2205, 1000);  // 100 ms
    Tone("cdaudio/track02.wav", 4410, 2000);  // 200 ms
    Open(4);
    ASSERT_TRUE(manager_->HasCd());
    manager_->PlayCdTrack(2, 500);  // past its end: from the start
    EXPECT_EQ(manager_->GetCdTrack(), 2);
    EXPECT_EQ(Pull(10)[0], 2000);
    // With the 10 frames before, this reaches the track's end at 4410 exactly. The restart happens
    // only in Update, not in the pull.
    Pull(4400);
    manager_->Update();  // the timer fired at 200 ms: the track starts again
    EXPECT_EQ(Pull(10)[0], 2000);
    Pull(4000);
    // 4010 frames since the restart are 181.9 ms, cut to 181.
    EXPECT_EQ(manager_->StopCd(), 181);
    EXPECT_EQ(manager_->GetCdTrack(), 0);
    EXPECT_EQ(Pull(10)[0], 0);
    manager_->PlayCdTrack(2, 50);
    Pull(2205);
    // The start is cut to frame 1102; 1102 + 2205 = 3307 frames are 149.98 ms. Starting at 1103
    // would give 150.
    EXPECT_EQ(manager_->StopCd(), 149);  // 50 ms is 1102.5 frames
}

// The real output on SDL's disk driver: a full-scale tone and the same sound at range.
int16_t PeakOnDisk(const std::string& folder, const std::string& tone, const Vertex3& at) {
    const std::string raw = folder + "/out.raw";
    const testsupport::ScopedEnv env{{"SDL_AUDIODRIVER", "disk"},
                                     {"SDL_DISKAUDIOFILE", raw.c_str()},
                                     {"SDL_DISKAUDIODELAY", "0"}};
    {
        // The inner block destroys the manager, and so closes the output, before the file is read.
        // Without a factory argument the manager uses its real backend.
        SoundManager manager(true, 4, folder);
        Sound* sound = SoundManager::GetSound(&manager, tone, 1);
        manager.UpdateListener({0, 0, 0}, {1, 0, 0}, 0);
        EXPECT_NE(sound->PlayAt(at, 0, false, 10.0), SoundManager::kNone);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (manager.GetActiveCount() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(raw, std::ios::binary);
    int16_t peak = 0;
    int16_t value = 0;
    // Takes the highest value of both sides together. The tone is positive and lies on the ear
    // axis, where one side keeps its full level, so pan does not lower the peak.
    while (in.read(reinterpret_cast<char*>(&value), sizeof value))
        peak = std::max<int16_t>(peak, value);
    return peak;
}

TEST_F(SoundManagerTest, DiskDriverRecordsTheToneAtAQuarterAtRange) {
    const std::string tone = Tone("full.wav", 2205, 32767);
    const int16_t near = PeakOnDisk(folder_.Path(), tone, {1, 0, 0});
    const int16_t far = PeakOnDisk(folder_.Path(), tone, {10, 0, 0});
    EXPECT_GT(near, 32000);
    // Comparing the two peaks cancels any gain they share; 31 / 127 is about 0.244.
    EXPECT_NEAR(static_cast<double>(far) / near, 31.0 / 127.0, 0.01);
}

// Rooms start their ambience from the level-load thread while the game thread moves the
// listener.
TEST_F(SoundManagerTest, PositionedSoundsStartOnOtherThreadsWhileTheListenerMoves) {
    Open(4);
    // No frames are pulled, so the sound can't run out. With a single instance, a start that
    // failed to give back the earlier channel would leave more than one active.
    Sound* sound = SoundManager::GetSound(manager_.get(), Tone("hum.wav", 22050), 1);
    ASSERT_NE(sound, nullptr);
    std::atomic<bool> done{false};
    std::thread starter([&] {
        for (int i = 0; i < 2000; ++i)
            sound->PlayAt({static_cast<float>(i % 50), 0, 0}, 0x1C, true, 30.0);
        done = true;
    });
    for (int i = 0; !done; ++i)
        manager_->UpdateListener({0, static_cast<float>(i % 7), 0}, {1, 0, 0}, i);
    // The thread uses locals of this test and has to be joined before they go; destroying a thread
    // that can still be joined ends the program.
    starter.join();
    EXPECT_EQ(manager_->GetActiveCount(), 1) << "one instance, restarted each time";
}

}  // namespace

TEST_F(SoundManagerTest, ASoundThatCannotBeReadIsAnErrorNamingItAndCachedAsNone) {
    Open(4);
    // A folder in place of the file is refused before any read.
    const std::string folder = folder_.Path() + "/folder.wav";
    std::filesystem::create_directory(folder);
    try {
        // Built directly, the sound throws and the message can be checked. GetSound turns the same
        // failure into a null result, unlike a readable file with bad content, which gives a Sound
        // of length -1.
        Sound sound(folder, *manager_, 1);
        ADD_FAILURE() << "a folder was read as a sound";
    } catch (const ZelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Can't open file for input: " + folder + " (not a regular file)");
    }
    EXPECT_EQ(SoundManager::GetSound(manager_.get(), folder, 1), nullptr);
}
