/*
 * Checks that the sounds written for the content can be loaded by platform::PcmBuffer and are not
 * mere blips. The fixture's tests give SoundWriter a small data folder holding only an "AI.rsp"
 * and look at what arrives beside it. The last test builds the whole content, collects the names
 * with SoundWriter::NamedSounds, confirms that known uses are among them and then loads each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/DataFileName.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "platform/audio/PcmBuffer.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SoundWriter.h"

namespace fs = std::filesystem;

namespace {

class SoundContentTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root_ / "data" / "files"); }
    void Responses(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // SoundWriter reads it.
        std::ofstream(root_ / "data" / "files" / "AI.rsp") << text;
    }
    // Must stay declared before root_, which is initialised from it.
    const testsupport::ScopedTempDir temp_{"sounds"};
    const fs::path root_ = temp_.Path();
};

TEST_F(SoundContentTest, EveryNamedAnswerAndTwoCdTracksArePlayableWavFiles) {
    // The text mixes both kinds of line end and names r001.wav twice. The CD tracks are not named
    // in it, yet they are expected all the same.
    Responses("[r]\r\nSOUNDRESPONSE=r001.wav\r\nSOUNDRESPONSE=r002.wav\nSOUNDRESPONSE=r001.wav\n");
    RunFolder out(root_ / "run");
    SoundWriter().Write(root_ / "data", out);
    out.Commit();
    for (const char* name :
         {"r001.wav", "r002.wav", "cdaudio/track01.wav", "cdaudio/track02.wav"}) {
        std::string error;
        auto pcm = platform::PcmBuffer::LoadWav((root_ / "run" / name).string(), error);
        ASSERT_NE(pcm, nullptr) << name << ": " << error;
        EXPECT_GT(pcm->LengthMs(), 500u) << name;
    }
}

TEST_F(SoundContentTest, AnAnswerNamedOutsideTheRunFolderIsRefused) {
    // Seen from root_/run this name leads to root_/outside.wav, which is the path checked below.
    Responses("SOUNDRESPONSE=../outside.wav\n");
    RunFolder out(root_ / "run");
    EXPECT_THROW(SoundWriter().Write(root_ / "data", out), ZelError);
    EXPECT_FALSE(fs::exists(root_ / "outside.wav"));
}

// The whole content: every sound that a description, a level, "AI.rsp" or a mission names is a
// playable file of the run folder, found as the game finds it (without letter case).
TEST(SoundContentBuildTest, EverySoundTheContentNamesIsAPlayableWav) {
    const testsupport::ScopedTempDir temp("sounds-all");
    const fs::path root = temp.Path();
    ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", root / "run", {}});
    const fs::path run = root / "run";
    const std::map<std::string, SoundWriter::Kind> names = SoundWriter::NamedSounds(run);

    // Every kind of use is there, as the game reads it.
    const auto named = [&](const std::string& file, const char* section, const char* key) {
        std::ifstream in(run / file, std::ios::binary);
        EXPECT_TRUE(in) << file;
        const fwini ini(in);
        std::string value;
        ini.GetString(section, key, value, "");
        EXPECT_FALSE(value.empty()) << file << " [" << section << "] " << key;
        EXPECT_EQ(names.count(value), 1u) << value;
    };
    named("laser.rof", "Sounds", "Shoot");
    named("laser.rof", "Sounds", "Ricochet");
    named("LaserImpact.rof", "Sounds", "Impact");
    named("Trooper.rof", "Sounds", "Arrive");
    named("Door.rof", "2", "Sound");
    named("Door.rof", "4", "Sound");
    named("TR1.lev", "Room1", "AmbientSound");
    named("AI.rsp", "R001", "SOUNDRESPONSE");
    EXPECT_EQ(names.count("kessler"), 1u) << "a call sign's sound nick";

    {
        const testsupport::InFolder in(run);
        for (const auto& [name, kind] : names) {
            std::string error;
            auto pcm = platform::PcmBuffer::LoadWav(DataFileName::ForInput(name), error);
            // EXPECT lets the loop go on, so one run reports every bad sound; the test for null
            // below then guards the use of pcm.
            EXPECT_NE(pcm, nullptr) << name << ": " << error;
            if (pcm != nullptr) {
                EXPECT_GT(pcm->LengthMs(), 100u) << name;
            }
        }
    }
    // Without a lower bound the loop above would also pass on a nearly empty map.
    EXPECT_GE(names.size(), 30u);
}

}  // namespace
