/*
 * Builds the run folder once from the project's data and checks that the launcher's tables,
 * dialogs and staging fit the real content. Tests that stage missions work on their own copy, so
 * the shared folder stays as built and the order of tests does not matter. The helpers read INI
 * sections and 24-bit BMP pixels directly from the files' bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "core/DataFileName.h"
#include "core/fwini.h"
#include "launcher/core/GameFiles.h"
#include "launcher/core/LauncherTables.h"
#include "launcher/core/Preferences.h"
#include "tests/support/ScopedTempDir.h"
#include "tools/contentbuilder/ContentBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    // A file that cannot be opened yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a file of the run folder by the name the game asks for, whatever its case on disk.
fwini IniOf(const fs::path& path) {
    std::ifstream in(DataFileName::ForInput(path.string()), std::ios::binary);
    return fwini(in);
}

// The section of the NPC that the player controls ("CONTROL=0") in a mission AI file.
std::string PlayerSection(const std::string& mission) {
    std::istringstream lines(mission);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the line feed; with CRLF ends the leftover carriage return would
        // keep "CONTROL=0" from matching.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[')) {
            // For "[Guard]" the bracket is at 6, so 5 characters from position 1 give "Guard". The
            // latest header is remembered until the control line turns up below it.
            section = line.substr(1, line.find(']') - 1);
        } else if (line == "CONTROL=0") {
            return section;
        }
    }
    return {};
}

// The run folder written once from the project's data for all tests of this file.
class LauncherContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Shared by all tests of the suite, which therefore must only read it.
        root_ = std::make_unique<testsupport::ScopedTempDir>("launcher-content");
        ContentBuilder::Build({fs::path(ZEL_SOURCE_DIR) / "data", *root_ / "run", {}});
    }
    static void TearDownTestSuite() { root_.reset(); }
    static fs::path Run() { return *root_ / "run"; }
    static bool Has(const std::string& name) {
        return fs::is_regular_file(DataFileName::ForInput((Run() / name).string()));
    }

    inline static std::unique_ptr<testsupport::ScopedTempDir> root_;
};

TEST_F(LauncherContentTest, EveryFileTheTablesNameIsThere) {
    // Counting starts at 1 because mission numbers index the table directly and entry 0 is no
    // mission; the weapon and model tables below are walked the same way.
    for (size_t m = 1; m < LauncherTables::MissionTable().size(); ++m) {
        const TKqZelMission& mission = LauncherTables::MissionTable()[m];
        for (const std::string& picture : {mission.Picture1, mission.Picture2, mission.Picture3}) {
            EXPECT_TRUE(Has("BMP/" + picture)) << picture;
        }
        EXPECT_TRUE(Has(mission.BriefingFile)) << mission.BriefingFile;
        // Has looks names up through DataFileName, so these lower-case extensions also find files
        // stored in other letter case.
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
    // BMP files begin with "BM" and WAV files with "RIFF", so this catches a file with the right
    // name but the wrong format.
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
        // Takes off the brackets that the table stores with the name: "[Graphics]" has 10
        // characters, and 8 from position 1 give "Graphics".
        const std::string section(s.section.substr(1, s.section.size() - 2));
        // The false default matches LoadPreferences, which leaves the box of a missing key
        // unticked.
        EXPECT_EQ((*ticks)[i], game.GetBool(section, std::string(s.key), false)) << s.key;
    }
}

// The entries of a folder's top level (where the launcher writes): a file's bytes, a link's
// target, or the kind of another entry.
std::map<std::string, std::string> TopLevel(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Must be asked first: is_regular_file follows links, so a link to a file would otherwise
        // be stored as that file's bytes.
        if (entry.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            entries[name] = ReadAll(entry.path());
        } else {
            entries[name] = "folder";
        }
    }
    return entries;
}

TEST_F(LauncherContentTest, EveryMissionStagesAndCloseLeavesTheContentAsShipped) {
    const fs::path copy = *root_ / "staged";
    // Without copy_symlinks the copy would hold Preferencez.ini as a separate file, no longer tied
    // to Preferences.ini.
    fs::copy(Run(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto shipped = TopLevel(copy);
    for (int mission = 1; mission <= LauncherTables::MissionCount; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        const GameFiles files(copy.string());
        // The calls keep the order of a real session: the record begins before the first change,
        // then the roster, the mission and finally the clean-up.
        files.Record().Begin();
        files.CopyRosterFor(mission);
        // Weapons cycle through 1 to 9: mission 8 takes 9 and mission 9 takes 1.
        EXPECT_NO_THROW(files.StageMission(mission, mission % 9 + 1));
        EXPECT_EQ(
            ReadAll(copy / "default.lev"),
            ReadAll(copy / (LauncherTables::MissionTable()[static_cast<size_t>(mission)].LevelBase +
                            ".lev")));
        if (mission == 4) {
            // The briefing screen of the content has the lines RUN rewrites.
            const std::string briefing = ReadAll(copy / "BriefStart1.hud");
            EXPECT_NE(briefing.find("\nRoom=Com-outside.zel"), std::string::npos);
            EXPECT_NE(briefing.find(std::string(GameFiles::LongStartText)), std::string::npos);
        }
        EXPECT_TRUE(files.CleanUpGameFiles().empty());
        // A plain truth check, as EXPECT_EQ would print the bytes of every file on failure.
        EXPECT_TRUE(TopLevel(copy) == shipped);
    }
    // The shared folder still holds its original weapon, so the staging above touched only the
    // copy.
    EXPECT_NE(ReadAll(Run() / "SampleVXANCO.rof").find("[Weapons]\n1=UNRifle.rof\n"),
              std::string::npos);
}

// The colours (red, green, blue from the high byte down) of a 24-bit BMP file, counted.
std::map<std::uint32_t, int> ColoursOf(const std::string& bmp) {
    std::map<std::uint32_t, int> colours;
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    for (size_t i = 54; i + 2 < bmp.size(); i += 3) {
        const auto byte = [&](size_t k) { return static_cast<std::uint32_t>(bmp[k] & 0xff); };
        // BMP stores blue, green, red, so the bytes 00 7f ff become 0xff7f00. The mask in byte
        // undoes the sign extension of a negative char.
        ++colours[byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16];
    }
    return colours;
}

// Relative luminance of an sRGB colour as WCAG defines it, from 0 for black to 1 for white; each
// channel is made linear before weighting.
double Luminance(int r, int g, int b) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// The least contrast of the orange caption RGB(255, 127, 0) against the 22 top rows of a
// 24-bit BMP, where the briefing writes it.
double CaptionContrast(const std::string& bmp) {
    const auto word = [&](size_t at) {
        // Reads the low 16 bits of a little-endian header field, enough for widths and heights
        // below 65536.
        return static_cast<int>((bmp[at] & 0xff) | (bmp[at + 1] & 0xff) << 8);
    };
    const int width = word(18), height = word(22);
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const double orange = Luminance(255, 127, 0);
    // White on black has a contrast of 21, the greatest possible, so any pixel can only lower it.
    double least = 21.0;
    for (int y = 0; y < 22; ++y) {
        // Rows are stored from the bottom up, so the top row y = 0 is the last one in the file.
        // The picture must have at least 22 rows.
        const size_t row = 54 + static_cast<size_t>((height - 1 - y) * rowBytes);
        for (int x = 0; x < width; ++x) {
            const size_t at = row + static_cast<size_t>(3 * x);
            const double l = Luminance(bmp[at + 2] & 0xff, bmp[at + 1] & 0xff, bmp[at] & 0xff);
            // The lighter colour goes on top of the fraction, whichever of the two it is, so the
            // ratio is at least 1.
            least = std::min(least, (std::max(l, orange) + 0.05) / (std::min(l, orange) + 0.05));
        }
    }
    return least;
}

TEST_F(LauncherContentTest, PicturesAndBriefingsComeFromTheMissions) {
    for (size_t m = 1; m < LauncherTables::MissionTable().size(); ++m) {
        const TKqZelMission& mission = LauncherTables::MissionTable()[m];
        SCOPED_TRACE(mission.Name);
        // A placeholder has three colours; a view of textured, lit rooms has many.
        for (const std::string& picture : {mission.Picture1, mission.Picture2, mission.Picture3}) {
            const std::string bmp = ReadAll(Run() / "BMP" / picture);
            EXPECT_GT(ColoursOf(bmp).size(), 40u) << picture;
            // The orange has a luminance of about 0.364, so 4.5 requires 0.414 / (l + 0.05) to
            // reach that value: no pixel behind the caption may be brighter than about 0.042.
            EXPECT_GE(CaptionContrast(bmp), 4.5) << picture;
        }
        const std::string briefing = ReadAll(Run() / mission.BriefingFile);
        const std::string ai =
            ReadAll(DataFileName::ForInput((Run() / (mission.LevelBase + ".rai")).string()));
        std::string callSign;
        std::istringstream in(ai);
        // The call sign is read from the mission's own AI file, so a briefing that names a
        // different character than the one played fails.
        fwini(in).GetString(PlayerSection(ai), "CALLSIGN", callSign, "");
        EXPECT_NE(briefing.find("as " + callSign + ":"), std::string::npos) << briefing;
        EXPECT_NE(briefing.find("Your orders: "), std::string::npos) << briefing;
        EXPECT_NE(briefing.find("Against you: team "), std::string::npos) << briefing;
    }
    // The game's name in the HUD's face: orange ink on black.
    const auto title = ColoursOf(ReadAll(Run() / "BMP" / "title.bmp"));
    EXPECT_GT(title.count(0xff7f00u), 0u);
    EXPECT_GT(ColoursOf(ReadAll(Run() / "BMP" / "about.bmp")).count(0x00ff00u), 0u);
}

TEST_F(LauncherContentTest, ThePlayerOfEveryMissionCarriesTheChosenWeapon) {
    const fs::path copy = *root_ / "player";
    fs::copy(Run(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const GameFiles files(copy.string());
    const auto& weapons = LauncherTables::WeaponTable();
    for (int mission = 1; mission <= LauncherTables::MissionCount; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        // Entry 0 is no weapon, so the remainder is taken over size - 1: with ten entries, mission
        // 9 gives 1 and mission 10 gives 2.
        const size_t weapon = static_cast<size_t>(mission) % (weapons.size() - 1) + 1;
        // No clean-up happens between missions, so each one is staged over the last and must
        // replace its roster, AI and weapon completely.
        files.CopyRosterFor(mission);
        files.StageMission(mission, static_cast<int>(weapon));

        // The AI creates the player's character from its call sign's roster entry.
        const std::string section =
            PlayerSection(ReadAll(DataFileName::ForInput((copy / "default.rai").string())));
        // An empty name means no character is player-controlled, and the lookups below would have
        // no section to start from.
        ASSERT_FALSE(section.empty());
        std::string callSign;
        IniOf(copy / "default.rai").GetString(section, "CALLSIGN", callSign, "");
        std::string type;
        IniOf(copy / "Roster1.ini").GetString(callSign, "Type", type, "");
        // Links the two halves of the chain: the roster must give the player the very file whose
        // weapon entry RUN edits.
        EXPECT_EQ(type, "SampleVXANCO.rof") << callSign;

        const fwini player = IniOf(copy / "SampleVXANCO.rof");
        std::string hud;
        player.GetString("HUD", "Main", hud, "");
        EXPECT_EQ(hud, "Player.hud");
        std::string held;
        player.GetString("Weapons", "1", held, "");
        EXPECT_EQ(held, weapons[weapon].WeaponFile);
        std::string kind;
        IniOf(copy / held).GetString("Info", "Type", kind, "");
        // The staged name must also lead to a real weapon description, not merely match the table.
        EXPECT_EQ(kind, "Weapon") << held;
    }
}

}  // namespace
