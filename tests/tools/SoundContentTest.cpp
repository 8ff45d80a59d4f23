#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ZelError.h"
#include "platform/audio/PcmBuffer.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SoundWriter.h"

namespace fs = std::filesystem;

namespace {

class SoundContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zel-sounds-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "data" / "files");
    }
    void TearDown() override { fs::remove_all(root_); }
    void Responses(const std::string& text) {
        std::ofstream(root_ / "data" / "files" / "AI.rsp") << text;
    }
    fs::path root_;
};

TEST_F(SoundContentTest, EveryNamedAnswerAndTwoCdTracksArePlayableWavFiles) {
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
    Responses("SOUNDRESPONSE=../outside.wav\n");
    RunFolder out(root_ / "run");
    EXPECT_THROW(SoundWriter().Write(root_ / "data", out), ZelError);
    EXPECT_FALSE(fs::exists(root_ / "outside.wav"));
}

}  // namespace
