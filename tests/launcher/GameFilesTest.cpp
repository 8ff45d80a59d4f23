/*
 * Checks how the launcher prepares its folder for a mission and puts it back on close. Staging
 * copies level, roster and view files to fixed names and edits lines of the briefing and the
 * weapon file. Once a record has begun, clean-up uses it to restore what stood there before. The
 * tests work on real files and pass in the random draw as a function, so the chosen model is
 * known.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ZelError.h"
#include "launcher/core/GameFiles.h"
#include "tests/launcher/LauncherFolder.h"

namespace {

const char* const kBriefing =
    "[Screen]\r\nName=Brief\r\n[LevelView]\r\nRoom=old.zel\r\n[WalkerView]\r\nRoom=old.zel\r\n"
    "[StartText]\r\nTextFile=start.txt\r\nText=old\r\n";

// A launcher folder with the files RUN and close work on.
class GameFilesTest : public ::testing::Test {
protected:
    GameFilesTest() : files(folder.Path(), [] { return 0.5; }) {
        folder.Write("SampleVXANCO.rof", "[Object]\nName=NCO\n[Weapons]\n1=UNRifle.rof\n");
        folder.Write("BriefStart1.hud", kBriefing);
        // Each view file holds its own name as text, so reading UnitView.hud tells which one was
        // copied.
        folder.Write("NoView.hud", "no view");
        folder.Write("RearView.hud", "rear view");
        folder.Write("TargetView.hud", "target view");
        folder.Write("UnitView.hud", "unit view");
        folder.Write("roster.ini", "roster");
        folder.Write("roster0.ini", "roster0");
        folder.Write("roster3.ini", "roster3");
        folder.Write("roster1.ini", "roster1");
    }

    // Declared before files, whose constructor needs the folder's path.
    LauncherFolder folder;
    GameFiles files;
};

TEST_F(GameFilesTest, MissionPressCopiesItsRoster) {
    struct Case {
        int mission;
        const char* roster;
    };
    // The cases share one roster1.ini, so a copy that fails to happen shows up as the text of the
    // case before it, as with mission 9 after 8.
    for (const Case& c : {Case{1, "roster0"}, Case{8, "roster0"}, Case{9, "roster"},
                          Case{11, "roster3"}, Case{12, "roster"}}) {
        files.CopyRosterFor(c.mission);
        EXPECT_EQ(folder.Read("roster1.ini"), c.roster) << c.mission;
    }
}

TEST_F(GameFilesTest, MissionFourWithTheSniperRifle) {
    // The two names differ in the case of their letters and extension, so the lookup has to ignore
    // case. There is no L1.rai, which is why default.rai keeps its old text.
    folder.Write("L1.lev", "level");
    folder.Write("l1.LOB", "objects");
    folder.Write("default.rai", "old ai");
    folder.Write("default.lev", "old level");
    // Weapon 3 replaces UNRifle.rof by Sniper.rof and brings in the target view.
    files.StageMission(4, 3);
    EXPECT_EQ(folder.Read("default.lev"), "level");
    EXPECT_EQ(folder.Read("default.lob"), "objects");
    EXPECT_EQ(folder.Read("default.rai"), "old ai");
    EXPECT_EQ(folder.Read("SampleVXANCO.rof"), "[Object]\nName=NCO\n[Weapons]\n1=Sniper.rof\n");
    EXPECT_EQ(folder.Read("UnitView.hud"), "target view");
    // Draw 0.5 gives model nearest(0.5 x 21 + 1) = nearest(11.5) = 12.
    EXPECT_EQ(folder.Read("BriefStart1.hud"),
              "[Screen]\r\nName=Brief\r\n[LevelView]\r\nRoom=Com-outside.zel\r\n[WalkerView]\r\n"
              "Room=VXARifleProne.zel\r\n[StartText]\r\nTextFile=start.txt\r\n" +
                  std::string(GameFiles::LongStartText) + "\r\n");
}

TEST_F(GameFilesTest, StartTextAndWalkerByMission) {
    // The same draw of 0.5 gave mission 4 the model VXARifleProne.zel, so the walker of mission 11
    // depends on the mission.
    files.SetWalkerViewRoom("BriefStart1.hud", 11);
    files.SetStartText("BriefStart1.hud", 11);
    const std::string eleven = folder.Read("BriefStart1.hud");
    EXPECT_NE(eleven.find("[WalkerView]\r\nRoom=9thrflmn.zel\r\n"), std::string::npos);
    EXPECT_NE(eleven.find(std::string(GameFiles::ShortStartText) + "\r\n"), std::string::npos);

    // Undoes the edits above, so the next check can show that mission 8 leaves the briefing
    // unchanged to the byte.
    folder.Write("BriefStart1.hud", kBriefing);
    files.SetStartText("BriefStart1.hud", 8);
    EXPECT_EQ(folder.Read("BriefStart1.hud"), kBriefing);
}

TEST_F(GameFilesTest, WalkerDrawNeverGivesTheLastModel) {
    // A draw of 0.0 gives model 1 directly. 0.98 gives nearest(0.98 x 21 + 1) = nearest(21.58) =
    // 22, the last model, and 0.999 gives 22 as well; both must come out as model 1.
    for (double r : {0.0, 0.98, 0.999}) {
        GameFiles drawn(folder.Path(), [r] { return r; });
        drawn.SetWalkerViewRoom("BriefStart1.hud", 1);
        EXPECT_NE(folder.Read("BriefStart1.hud").find("[WalkerView]\r\nRoom=VXAGunnerCollection"),
                  std::string::npos)
            << r;
    }
}

TEST_F(GameFilesTest, KeyMissingFromItsSectionChangesNothingLater) {
    // TextFile must not pass for Text, and the search must stop at [Other] instead of changing the
    // Text line there.
    const std::string noText = "[StartText]\nTextFile=a\n[Other]\nText=keep\n";
    folder.Write("BriefStart1.hud", noText);
    files.SetStartText("BriefStart1.hud", 1);
    EXPECT_EQ(folder.Read("BriefStart1.hud"), noText);
}

TEST_F(GameFilesTest, UnitViewByWeapon) {
    for (int weapon = 1; weapon <= 9; ++weapon) {
        files.StageUnitView(weapon);
        const char* expected = weapon == 3                  ? "target view"
                               : weapon == 6 || weapon == 7 ? "rear view"
                                                            : "no view";
        EXPECT_EQ(folder.Read("UnitView.hud"), expected) << weapon;
    }
}

TEST_F(GameFilesTest, EditingAMissingFileNamesIt) {
    std::filesystem::remove(folder.PathOf("BriefStart1.hud"));
    EXPECT_THROW(files.StageMission(4, 1), ZelError);
}

TEST_F(GameFilesTest, CloseWithoutARecordChangesNothing) {
    // Staging writes to these names too, so without a record clean-up cannot tell a shipped file
    // from a staged one and must leave both.
    folder.Write("run.e_", "program");
    folder.Write("run.exe", "shipped program");
    folder.Write("default.lev", "shipped level");
    const auto before = folder.Snapshot();
    EXPECT_TRUE(files.CleanUpGameFiles().empty());
    EXPECT_EQ(folder.Snapshot(), before);
}

TEST_F(GameFilesTest, CloseReportsAFileItCannotPutBackAndPutsBackTheRest) {
    folder.Write("default.lev", "shipped level");
    folder.Write("L1.lev", "level");
    // Must come before staging, so that the earlier files are on record when they are overwritten.
    files.Record().Begin();
    files.StageMission(4, 1);
    EXPECT_EQ(folder.Read("default.lev"), "level");
    // Something makes a folder where the launcher made the level's object file.
    folder.Write("L1.lob", "objects");
    files.StageLevelFiles("L1");
    std::filesystem::remove(folder.PathOf("default.lob"));
    std::filesystem::create_directory(folder.PathOf("default.lob"));
    // One failure must not end the clean-up: the error is collected, and the level and the
    // briefing are still restored.
    const std::vector<std::string> errors = files.CleanUpGameFiles();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("default.lob"), std::string::npos);
    EXPECT_EQ(folder.Read("default.lev"), "shipped level");
    EXPECT_EQ(folder.Read("BriefStart1.hud"), kBriefing);
}

TEST_F(GameFilesTest, GameProgramKeepsItsExecutePermission) {
    folder.Write("run.e_", "#!/bin/sh\n");
    std::filesystem::permissions(folder.PathOf("run.e_"), std::filesystem::perms::owner_all);
    files.PrepareGameProgram();
    // A copy of the bytes alone would lose this bit, and the program could not be started.
    EXPECT_NE(std::filesystem::status(folder.PathOf("run.exe")).permissions() &
                  std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    // With no run.e_ to copy from, the existing run.exe stays as it is.
    std::filesystem::remove(folder.PathOf("run.e_"));
    folder.Write("run.exe", "kept");
    files.PrepareGameProgram();
    EXPECT_EQ(folder.Read("run.exe"), "kept");
}

}  // namespace
