#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/DataFileName.h"
#include "core/fwini.h"
#include "launcher/core/GameFiles.h"
#include "launcher/core/LauncherTables.h"
#include "launcher/core/Preferences.h"
#include "tools/contentbuilder/ContentBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The run folder written once from the project's data for all tests of this file.
class LauncherContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() /
                             ("launcher-content-" + std::to_string(getpid())));
        fs::remove_all(*root_);
        ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", *root_ / "run", {}});
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
    }
    static fs::path Run() { return *root_ / "run"; }
    static bool Has(const std::string& name) {
        return fs::is_regular_file(DataFileName::ForInput((Run() / name).string()));
    }

    static fs::path* root_;
};

fs::path* LauncherContentTest::root_ = nullptr;

TEST_F(LauncherContentTest, EveryFileTheTablesNameIsThere) {
    for (size_t m = 1; m < LauncherTables::MissionTable().size(); ++m) {
        const TKqZelMission& mission = LauncherTables::MissionTable()[m];
        for (const std::string& picture : {mission.Picture1, mission.Picture2, mission.Picture3}) {
            EXPECT_TRUE(Has("BMP/" + picture)) << picture;
        }
        EXPECT_TRUE(Has(mission.BriefingFile)) << mission.BriefingFile;
        for (const char* extension : {".lev", ".lob", ".rai"}) {
            EXPECT_TRUE(Has(mission.LevelBase + extension)) << mission.LevelBase << extension;
        }
    }
    for (size_t w = 1; w < LauncherTables::WeaponTable().size(); ++w) {
        EXPECT_TRUE(Has("BMP/" + LauncherTables::WeaponTable()[w].Picture));
        EXPECT_TRUE(Has(LauncherTables::WeaponTable()[w].WeaponFile));
    }
    for (size_t i = 1; i < LauncherTables::WalkerModels().size(); ++i) {
        EXPECT_TRUE(Has(LauncherTables::WalkerModels()[i])) << LauncherTables::WalkerModels()[i];
    }
    for (const char* name : {"BMP/vxalogo1.bmp", "BMP/menu.bmp", "WAV/start.wav",
                             "WAV/unrchange.wav", "WAV/splash.wav", "WAV/xrik.wav", "roster.ini",
                             "roster0.ini", "roster3.ini", "SampleVXANCO.rof", "BriefStart1.hud",
                             "NoView.hud", "RearView.hud", "TargetView.hud", "UnitView.hud"}) {
        EXPECT_TRUE(Has(name)) << name;
    }
    EXPECT_EQ(ReadAll(Run() / "BMP" / "weap1.bmp").substr(0, 2), "BM");
    EXPECT_EQ(ReadAll(Run() / "WAV" / "start.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(ReadAll(Run() / "roster0.ini"), ReadAll(Run() / "Roster1.ini"));
}

TEST_F(LauncherContentTest, SettingsDialogEditsTheGamePreferences) {
    EXPECT_TRUE(fs::is_symlink(Run() / "Preferencez.ini"));
    EXPECT_EQ(fs::read_symlink(Run() / "Preferencez.ini"), "Preferences.ini");
    const auto ticks = Preferences::LoadPreferences(Run().string());
    ASSERT_TRUE(ticks.has_value());
    // The boxes show what the game reads, so that OK changes only what the player changed.
    std::ifstream in(Run() / "Preferences.ini", std::ios::binary);
    const fwini game(in);
    for (size_t i = 0; i < Preferences::kSwitches.size(); ++i) {
        const PreferenceSwitch& s = Preferences::kSwitches[i];
        const std::string section(s.section.substr(1, s.section.size() - 2));
        EXPECT_EQ((*ticks)[i], game.GetBool(section, std::string(s.key), false)) << s.key;
    }
}

TEST_F(LauncherContentTest, MissionsStageAndCleanUpOnTheContent) {
    const fs::path copy = *root_ / "staged";
    fs::copy(Run(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const GameFiles files(copy.string());
    for (int mission = 1; mission <= LauncherTables::MissionCount; ++mission) {
        files.CopyRosterFor(mission);
        EXPECT_NO_THROW(files.StageMission(mission, mission % 9 + 1)) << mission;
        EXPECT_EQ(
            ReadAll(copy / "default.lev"),
            ReadAll(copy / (LauncherTables::MissionTable()[static_cast<size_t>(mission)].LevelBase +
                            ".lev")));
    }
    // The briefing screen of the content has the lines RUN rewrites.
    files.StageMission(4, 1);
    const std::string briefing = ReadAll(copy / "BriefStart1.hud");
    EXPECT_NE(briefing.find("[LevelView]"), std::string::npos);
    EXPECT_NE(briefing.find("\nRoom=Com-outside.zel"), std::string::npos);
    EXPECT_NE(briefing.find(std::string(GameFiles::LongStartText)), std::string::npos);
    EXPECT_TRUE(files.CleanUpGameFiles().empty());
    // Close leaves the shared files as the content ships them.
    for (const char* name : {"SampleVXANCO.rof", "Roster1.ini", "UnitView.hud"}) {
        EXPECT_TRUE(ReadAll(copy / name) == ReadAll(Run() / name)) << name;
    }
    EXPECT_NE(ReadAll(Run() / "SampleVXANCO.rof").find("[Weapons]\n1=UNRifle.rof\n"),
              std::string::npos);
}

}  // namespace
