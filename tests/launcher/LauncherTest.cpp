/*
 * Drives a Launcher with key presses and mouse positions inside a temporary folder, while fakes of
 * its host, sound player and process runner record what it asks for. Tests then compare those
 * records and the folder's files with what the action should leave behind. A launcher starts at
 * the title, a key opens the menu, a press on a mission row opens its briefing, and releases on
 * the briefing's buttons act. The first group uses a minimal folder; the second adds level files
 * and links, and checks that each staged change is undone after a close, a kill or a refusal.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "launcher/core/Launcher.h"
#include "launcher/core/WeaponChooser.h"
#include "tests/launcher/LauncherFolder.h"
#include "tests/launcher/RecordingPainter.h"

namespace {

// Lasting state goes into fields, where the latest value counts, and one-off requests go into
// events in call order, so a test can check sequences such as hidden before shown.
struct FakeHost : LauncherHost {
    Painter& Canvas() override { return painter; }
    void ClearLabel() override { labelCleared = true; }
    void SetMemoText(const std::string& text) override { memo = text; }
    void SetMemoVisible(bool visible) override { memoVisible = visible; }
    void ScrollMemoToStart() override { events.push_back("memo start"); }
    void ScrollMemoToEnd() override { events.push_back("memo end"); }
    void SetMaximizeShown(bool shown) override { maximizeShown = shown; }
    // This is an input: a test sets maximize to play the user's tick, whereas maximizeShown
    // records what the launcher asked for.
    bool MaximizeTicked() const override { return maximize; }
    void SetSoundsBox(bool visible, bool ticked) override {
        soundsBoxVisible = visible;
        soundsBoxTicked = ticked;
    }
    void ShowAboutDialog() override { events.push_back("about"); }
    void ShowSettingsDialog() override { events.push_back("settings"); }
    void ShowWeaponDialog() override { events.push_back("weapons"); }
    void SetWindowVisible(bool visible) override {
        events.push_back(visible ? "window shown" : "window hidden");
    }
    void CloseWindow() override { events.push_back("close"); }
    void ShowError(const std::string& message) override { events.push_back("error " + message); }

    RecordingPainter painter;
    std::string memo;
    bool labelCleared = false, memoVisible = false, maximizeShown = false, maximize = false;
    bool soundsBoxVisible = false, soundsBoxTicked = false;
    std::vector<std::string> events;
};

struct FakeSounds : SoundPlayer {
    bool Play(const std::string& path, int player) override {
        // Only the file name and the player number are kept, for example "splash.wav 2", so
        // expectations do not depend on the temporary path. The call is recorded before the result
        // is known, so a failing attempt counts too.
        played.push_back(std::filesystem::path(path).filename().string() + " " +
                         std::to_string(player));
        return works;
    }
    std::vector<std::string> played;
    bool works = true;
};

// Keeps a copy of the request and reports success at once. It leaves the request's started
// callback uncalled; GameRunner further down is the one that uses it.
struct FakeRunner : ProcessRunner {
    bool RunAndWait(const ProcessRequest& request) override {
        requests.push_back(request);
        return true;
    }
    std::vector<ProcessRequest> requests;
};

// The launcher is declared last, so it is destroyed before the fakes and the folder it works with.
class LauncherTest : public ::testing::Test {
protected:
    // The three roster files hold different texts, so a test can tell from roster1.ini which of
    // them was copied. No roster1.ini exists at first, which makes it a file of the launcher's own
    // making.
    LauncherTest() {
        for (const char* wav : {"start.wav", "unrchange.wav", "splash.wav", "xrik.wav"}) {
            folder.Write(std::string("WAV/") + wav, "RIFF");
        }
        folder.Write("SampleVXANCO.rof", "[Weapons]\n1=UNRifle.rof\n");
        folder.Write("BriefStart1.hud", "[LevelView]\nRoom=x\n");
        folder.Write("roster.ini", "roster");
        folder.Write("roster0.ini", "roster0");
        folder.Write("roster3.ini", "roster3");
        folder.Write("mission10.txt", "Vietnam briefing");
        folder.Write("run.e_", "program");
        folder.Write("launcher.ini", "[SETTINGS]\nSound=1\n");
    }

    Launcher& Make() {
        // The old launcher must be gone before the new one is built. A plain assignment would
        // construct the new one first, and it would find the folder held by another launcher and
        // be blocked.
        launcher.reset();
        launcher = std::make_unique<Launcher>(folder.Path(), folder.PathOf("launcher.ini"),
                                              Launcher::Services{host, sounds, runner},
                                              [] { return 0.0; });
        return *launcher;
    }
    // The briefing of a mission, the title and the menu passed.
    Launcher& Briefing(int mission) {
        Launcher& l = Make();
        l.KeyPress();
        // The list's 12 rows share 260 pixels from y 160, and the 5 moves the point inside the
        // row. Mission 4 gives 160 + 65 + 5 = 230. Multiplying before dividing matters: 260 / 12
        // truncates to 21, and by row 12 the point would have drifted 7 pixels up.
        const int y = 160 + 260 * (mission - 1) / 12 + 5;
        l.MouseDown(319, y);
        // The briefing is already open after the press, so this release goes to the briefing
        // screen, at a height above its buttons.
        l.MouseUp(319, y);
        return l;
    }

    LauncherFolder folder;
    FakeHost host;
    FakeSounds sounds;
    FakeRunner runner;
    std::unique_ptr<Launcher> launcher;
};

TEST_F(LauncherTest, TitleIgnoresClicksUntilAKey) {
    Launcher& l = Make();
    // The game program is copied from run.e_ to run.exe when the launcher is constructed, before
    // any input.
    EXPECT_EQ(folder.Read("run.exe"), "program");
    l.Activate();
    EXPECT_THAT(sounds.played, ::testing::ElementsAre("splash.wav 2"));
    l.MouseDown(319, 408);
    l.MouseUp(275, 440);
    EXPECT_EQ(l.MenuLevel(), 0);
    // Nothing is painted by the ignored clicks, so the count taken after the first key covers
    // exactly one drawing of the menu.
    EXPECT_TRUE(host.painter.commands.empty());
    l.KeyPress();
    EXPECT_EQ(l.MenuLevel(), 1);
    EXPECT_TRUE(l.TitleDone());
    EXPECT_TRUE(host.labelCleared);
    EXPECT_TRUE(host.soundsBoxVisible);
    EXPECT_TRUE(host.soundsBoxTicked);
    EXPECT_FALSE(host.maximizeShown);
    const size_t drawn = host.painter.commands.size();
    l.KeyPress();  // redraws the menu
    // Equal to twice the first count only if the second key repeats the full drawing, no more and
    // no less.
    EXPECT_EQ(host.painter.commands.size(), 2 * drawn);
}

TEST_F(LauncherTest, MissionPressOpensItsBriefing) {
    Launcher& l = Make();
    l.KeyPress();
    // Row arithmetic backwards: (408 - 160) * 12 / 260 is 11 after truncation, counted from zero,
    // hence mission 12.
    l.MouseDown(319, 408);
    EXPECT_EQ(l.MenuLevel(), 2);
    EXPECT_EQ(l.SelectedMission(), 12);
    // The roster is chosen on the press, before any release: mission 12 takes roster.ini and
    // mission 11, below, takes roster3.ini.
    EXPECT_EQ(folder.Read("roster1.ini"), "roster");
    l.MouseUp(319, 408);
    EXPECT_FALSE(host.soundsBoxVisible);
    EXPECT_TRUE(host.memoVisible);
    EXPECT_TRUE(host.maximizeShown);

    // Make runs again inside this call, so the reference l above is dangling from here on and must
    // not be used.
    Briefing(11);
    EXPECT_EQ(folder.Read("roster1.ini"), "roster3");
    EXPECT_EQ(host.memo, "Vietnam briefing");
    EXPECT_THAT(host.painter.commands, ::testing::Contains("text 365,42 Vietnam"));
}

// The position of the release alone decides the action. A press on one button does not bind the
// release to it, and a release without any press still works.
TEST_F(LauncherTest, ReleaseActsOnTheButtonUnderIt) {
    Launcher& l = Briefing(4);
    host.events.clear();
    l.MouseDown(400, 440);  // RETURN pressed
    l.MouseUp(200, 440);    // released on WEAPONS
    EXPECT_THAT(host.events, ::testing::ElementsAre("weapons"));
    EXPECT_EQ(l.MenuLevel(), 2);
    l.MouseDown(60, 440);
    l.MouseUp(300, 300);  // outside every button: nothing
    EXPECT_THAT(host.events, ::testing::ElementsAre("weapons"));
    // The two releases have no press of their own: x 60 scrolls the memo to its end and x 120 to
    // its start.
    l.MouseUp(60, 440);
    l.MouseUp(120, 440);
    EXPECT_THAT(host.events, ::testing::ElementsAre("weapons", "memo end", "memo start"));
    l.MouseUp(400, 440);
    EXPECT_EQ(l.MenuLevel(), 1);
    EXPECT_FALSE(host.memoVisible);
    EXPECT_TRUE(host.soundsBoxVisible);
}

// Follows a successful run from the button to the return to the menu: sound on the press, staging
// and start on the release, with the window hidden for the duration of the game.
TEST_F(LauncherTest, RunStagesAndStartsTheGameInItsFolderWithoutArguments) {
    Launcher& l = Briefing(4);
    l.SetCurrentWeapon(2);
    host.maximize = true;
    host.events.clear();
    l.MouseDown(520, 440);
    // Checked between press and release because the run sound belongs to the press; the process is
    // requested only afterwards.
    EXPECT_EQ(sounds.played.back(), "xrik.wav 2");
    l.MouseUp(520, 440);
    // The order matters: the window must come back after the runner returns, or the user would be
    // left without a launcher.
    EXPECT_THAT(host.events, ::testing::ElementsAre("window hidden", "window shown"));
    ASSERT_EQ(runner.requests.size(), 1u);
    const ProcessRequest& run = runner.requests[0];
    EXPECT_EQ(run.program, folder.PathOf("run.exe"));
    EXPECT_EQ(run.directory, folder.Path());
    EXPECT_TRUE(run.arguments.empty());
    // The maximize tick reaches the game through this one environment variable, not through an
    // argument.
    EXPECT_THAT(run.environment, ::testing::ElementsAre(
                                     std::pair<std::string, std::string>(kMaximizedVariable, "1")));
    // Weapon 2 was chosen, so entry 1 of the player's weapons changes from UNRifle.rof, written by
    // the fixture, to VXAN17.rof.
    EXPECT_EQ(folder.Read("SampleVXANCO.rof"), "[Weapons]\n1=VXAN17.rof\n");
    EXPECT_EQ(l.MenuLevel(), 1);
}

TEST_F(LauncherTest, RunWithAFileErrorShowsItAndStartsNothing) {
    // Removed before the launcher starts, so the run meets the missing file while staging.
    std::filesystem::remove(folder.PathOf("SampleVXANCO.rof"));
    Launcher& l = Briefing(4);
    l.MouseDown(520, 440);
    l.MouseUp(520, 440);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_FALSE(host.events.empty());
    // Events are not cleared in this test, so only the last one is compared; earlier ones may come
    // from opening the briefing.
    EXPECT_EQ(host.events.back(), "error Cannot open file " + folder.PathOf("SampleVXANCO.rof") +
                                      ". The folder stays as it was.");
    EXPECT_EQ(l.MenuLevel(), 1);
}

TEST_F(LauncherTest, RunWithoutAGameProgramStagesAndStartsNothing) {
    // Without run.e_ the constructor has nothing to copy to run.exe.
    std::filesystem::remove(folder.PathOf("run.e_"));
    Launcher& l = Briefing(4);
    // Drops whatever was reported while starting, so the single event counted below comes from RUN
    // itself.
    host.events.clear();
    l.MouseDown(520, 440);
    l.MouseUp(520, 440);
    EXPECT_TRUE(runner.requests.empty());
    // Exactly one event also means the window was not hidden: the refusal comes before that step.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_NE(host.events[0].find(folder.PathOf("run.e_")), std::string::npos);
    EXPECT_EQ(l.MenuLevel(), 1);
    // The briefing screen keeps its text, which shows that nothing was staged for a game that
    // cannot start.
    EXPECT_EQ(folder.Read("BriefStart1.hud"), "[LevelView]\nRoom=x\n");
}

TEST_F(LauncherTest, SoundsFollowTheSettingAndAPlayerErrorTurnsThemOff) {
    Launcher& l = Make();
    l.KeyPress();
    l.MouseDown(610, 450);
    EXPECT_EQ(sounds.played.back(), "start.wav 1");
    l.MouseUp(610, 450);
    EXPECT_EQ(host.events.back(), "about");
    l.MouseDown(560, 450);
    l.MouseUp(560, 450);
    EXPECT_EQ(host.events.back(), "settings");
    // From here the player reports failure. The click sound is still attempted, fails, and
    // switches the setting off.
    sounds.works = false;
    l.PlayClickSound();
    EXPECT_FALSE(l.SoundInMenu());
    // The failed attempt is part of this count, because FakeSounds records before returning. An
    // unchanged count afterwards therefore means the player was not called again.
    const size_t count = sounds.played.size();
    l.PlayRunSound();
    EXPECT_EQ(sounds.played.size(), count);
}

TEST_F(LauncherTest, SettingsFileValues) {
    struct Case {
        const char* text;
        bool on;
    };
    // TRUE, t and 1 turn the sound on; yes and 0 leave it off, as does the right key in another
    // section.
    for (const Case& c :
         {Case{"[SETTINGS]\nSound=TRUE\n", true}, Case{"[SETTINGS]\nSound=t\n", true},
          Case{"[SETTINGS]\nSound=1\n", true}, Case{"[SETTINGS]\nSound=yes\n", false},
          Case{"[SETTINGS]\nSound=0\n", false}, Case{"[OTHER]\nSound=1\n", false}}) {
        folder.Write("launcher.ini", c.text);
        // Each case needs a fresh launcher, since the value is taken at construction. The file is
        // rewritten while the previous launcher still exists, so this relies on its destruction
        // not saving over the new text.
        EXPECT_EQ(Make().SoundInMenu(), c.on) << c.text;
    }
    std::filesystem::remove(folder.PathOf("launcher.ini"));
    // A missing settings file means sound off, the same as an unrecognised value.
    EXPECT_FALSE(Make().SoundInMenu());
}

TEST_F(LauncherTest, CloseCleansUpAndSavesTheSetting) {
    Launcher& l = Briefing(11);
    l.SetSoundInMenu(false);
    // Close returns one message per problem, so an empty list means success.
    EXPECT_TRUE(l.Close().empty());
    EXPECT_FALSE(folder.Has("run.exe"));
    EXPECT_FALSE(folder.Has("roster1.ini"));  // made by the launcher
    EXPECT_EQ(folder.Read("launcher.ini"), "[SETTINGS]\nSound=0\n");
}

// The chooser changes the launcher's weapon while it is open; its buttons decide whether the
// change stays. Coordinates stand for its controls: x 470 is the next arrow and x 60 the previous
// one.
TEST_F(LauncherTest, WeaponDialogCancelAcceptSkipAndClampedArrows) {
    Launcher& l = Briefing(4);
    RecordingPainter canvas;
    {
        WeaponChooser chooser(l, canvas);
        for (int i = 0; i < 3; ++i) {
            chooser.MouseDown(470, 100);
            chooser.MouseUp();
        }
        // Three steps from weapon 1 give 4, visible in the launcher before the dialog closes.
        EXPECT_EQ(l.CurrentWeapon(), 4);
        chooser.MouseDown(100, 340);  // CANCEL
        chooser.MouseUp();
        EXPECT_TRUE(chooser.Closed());
        // CANCEL brings back the weapon that was current when this chooser opened.
        EXPECT_EQ(l.CurrentWeapon(), 1);
    }
    {
        WeaponChooser chooser(l, canvas);
        chooser.MouseDown(60, 100);
        chooser.MouseUp();
        // The previous arrow stops at 1 instead of wrapping round to the last weapon.
        EXPECT_EQ(l.CurrentWeapon(), 1);
        // Twelve steps from 1 would reach 13; the value stops at 9.
        for (int i = 0; i < 12; ++i) {
            chooser.MouseDown(470, 100);
            chooser.MouseUp();
        }
        EXPECT_EQ(l.CurrentWeapon(), 9);
        chooser.MouseDown(250, 340);  // SKIP
        chooser.MouseUp();
        // SKIP also brings the weapon back to 1 but keeps the dialog open, so the same chooser is
        // used on.
        EXPECT_FALSE(chooser.Closed());
        EXPECT_EQ(l.CurrentWeapon(), 1);
        chooser.MouseDown(470, 100);
        chooser.MouseUp();
        chooser.MouseDown(400, 340);  // ACCEPT, released anywhere
        chooser.MouseUp();
        EXPECT_TRUE(chooser.Closed());
        // One step from 1, kept because ACCEPT closes without undoing it.
        EXPECT_EQ(l.CurrentWeapon(), 2);
    }
}

}  // namespace

namespace {

// A run folder as the content ships it: every mission's level files (some in other letter case),
// the default level, the files RUN edits and copies, the game program to copy and a link.
class ShippedFolderTest : public LauncherTest {
protected:
    // The base constructor has already run, so the two files written there and here,
    // BriefStart1.hud and SampleVXANCO.rof, end up with the contents below. The rest of the
    // minimal folder stays.
    ShippedFolderTest() {
        for (const TKqZelMission& mission : LauncherTables::MissionTable()) {
            // An entry without a level has no files; going on would create files named only by an
            // extension.
            if (mission.LevelBase.empty()) {
                continue;
            }
            // Each text carries its level's base name, so a test can tell whose level was copied
            // to default.lev.
            folder.Write(mission.LevelBase + ".lev", mission.LevelBase + " level");
            folder.Write(mission.LevelBase + ".LOB", mission.LevelBase + " objects");
            folder.Write(mission.LevelBase + ".RAI", mission.LevelBase + " AI");
        }
        folder.Write("default.lev", "shipped level");
        folder.Write("default.LOB", "shipped objects");
        folder.Write("default.RAI", "shipped AI");
        folder.Write("BriefStart1.hud",
                     "[LevelView]\r\nRoom=start.zel\r\n[WalkerView]\r\nRoom=walker.zel\r\n"
                     "[StartText]\r\nText=Press START\r\n");
        folder.Write("SampleVXANCO.rof", "[Weapons]\n1=VXAN17.rof\n");
        folder.Write("UnitView.hud", "shipped view");
        folder.Write("NoView.hud", "no view");
        folder.Write("RearView.hud", "rear view");
        folder.Write("TargetView.hud", "target view");
        folder.Write("roster1.ini", "shipped roster");
        folder.Write("Preferences.ini", "[Graphics]\nFog=t\n");
        // The target is relative, so the link resolves inside the temporary folder. Snapshot
        // records the link's target, so replacing the link by a plain file would show as a
        // difference.
        std::filesystem::create_symlink("Preferences.ini", folder.PathOf("Preferencez.ini"));
    }

    // The folder without the launcher's own settings file.
    std::map<std::string, std::string> Shipped() const {
        auto entries = folder.Snapshot();
        // Close saves the sound setting there, so this file may change without counting as damage.
        // run.exe is not excluded: a baseline taken before the first launcher lacks it, so Close
        // must have removed it.
        entries.erase("launcher.ini");
        return entries;
    }

    // Presses and releases RUN; the launcher must be showing a briefing.
    void Run(Launcher& l) {
        l.MouseDown(520, 440);
        l.MouseUp(520, 440);
    }
};

TEST_F(ShippedFolderTest, RunThenCloseLeavesEveryShippedFileAsItWas) {
    const auto shipped = Shipped();
    for (int mission = 1; mission <= LauncherTables::MissionCount; ++mission) {
        Launcher& l = Briefing(mission);
        // Varies the weapon and stays within 1 to WeaponCount; mission 1 takes weapon 2.
        l.SetCurrentWeapon(1 + mission % LauncherTables::WeaponCount);
        Run(l);
        // The recorded requests are not cleared between missions, so after mission n there must be
        // n of them. A run that was refused would stop the test here.
        ASSERT_EQ(runner.requests.size(), static_cast<size_t>(mission)) << mission;
        const std::string base = LauncherTables::MissionTable()[mission].LevelBase;
        EXPECT_EQ(folder.Read("default.lev"), base + " level") << mission;
        EXPECT_EQ(folder.Read("default.LOB"), base + " objects") << mission;
        // Proves that staging changed the file; without this the comparison after Close could pass
        // although nothing had been done.
        EXPECT_NE(folder.Read("BriefStart1.hud"), shipped.at("BriefStart1.hud")) << mission;
        EXPECT_TRUE(l.Close().empty()) << mission;
        EXPECT_EQ(Shipped(), shipped) << mission;
    }
}

TEST_F(ShippedFolderTest, AKilledLauncherIsPutBackAtTheNextStart) {
    const auto shipped = Shipped();
    Launcher& l = Briefing(6);
    l.SetCurrentWeapon(3);
    Run(l);
    launcher.reset();  // killed: no close; its lock goes with its process
    EXPECT_EQ(folder.Read("default.lev"), "L3 level");
    Make();  // puts the folder back, then stages the game program again
    // Checked before Close, so it is the new start that restored the file and not the clean-up at
    // the end.
    EXPECT_EQ(folder.Read("default.lev"), "shipped level");
    EXPECT_EQ(folder.Read("UnitView.hud"), "shipped view");
    EXPECT_TRUE(launcher->Close().empty());
    EXPECT_EQ(Shipped(), shipped);
}

// A game may outlive its launcher. While it runs, a new launcher must neither restore nor stage
// files under it; once it has ended, the next start puts the folder back.
TEST_F(ShippedFolderTest, AGameOfAKilledLauncherStillRunningKeepsTheFolder) {
    // The game: a process that runs in the launcher's folder until it is ended.
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The child's current directory is the launcher's folder, as it is for a game started by
        // RUN. It then sleeps in pause until a signal comes.
        if (chdir(folder.Path().c_str()) == 0) {
            pause();
        }
        // _exit leaves without running exit handlers or flushing output buffers inherited from the
        // test process, and the child never returns into the test.
        _exit(0);
    }
    // Hands the real child's process number to the launcher through the started callback, then
    // returns although that process is still alive.
    struct GameRunner : ProcessRunner {
        bool RunAndWait(const ProcessRequest& request) override {
            request.started(process);
            return true;
        }
        long process = 0;
    } gameRunner;
    gameRunner.process = game;
    const auto shipped = Shipped();
    // Built by hand because Make would pass the fixture's ordinary runner.
    launcher = std::make_unique<Launcher>(folder.Path(), folder.PathOf("launcher.ini"),
                                          Launcher::Services{host, sounds, gameRunner});
    launcher->KeyPress();
    // Row 1 of the mission list: 160 + 0 + 5 is 165.
    launcher->MouseDown(319, 165);
    launcher->MouseUp(319, 165);
    Run(*launcher);
    launcher.reset();  // killed while the game runs
    // The full snapshot, settings file included, since a blocked launcher may change nothing at
    // all.
    const auto staged = folder.Snapshot();
    host.events.clear();

    Launcher& second = Make();
    EXPECT_TRUE(second.Blocked());
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_NE(host.events[0].find("still running (process " + std::to_string(game) + ")"),
              std::string::npos);
    // Closing a blocked launcher must not clean up, as the staged files still belong to the
    // running game.
    EXPECT_TRUE(second.Close().empty());
    EXPECT_EQ(folder.Snapshot(), staged);

    kill(game, SIGKILL);
    // A killed child keeps its process number as a zombie until it is waited for, so it has to be
    // reaped before the next launcher looks.
    waitpid(game, nullptr, 0);
    // The reference second dangles after this; the rest goes through the launcher pointer.
    launcher.reset();
    Make();
    EXPECT_FALSE(launcher->Blocked());
    EXPECT_TRUE(launcher->Close().empty());
    EXPECT_EQ(Shipped(), shipped);
}

TEST_F(ShippedFolderTest, ASecondLauncherInTheSameFolderChangesNothing) {
    Launcher& first = Briefing(4);
    const auto staged = folder.Snapshot();
    // Both launchers live in one process, so the lock must tell two holders there apart. A POSIX
    // record lock belongs to the whole process and would let the second one in.
    Launcher second(folder.Path(), folder.PathOf("launcher.ini"),
                    Launcher::Services{host, sounds, runner});
    EXPECT_TRUE(second.Blocked());
    EXPECT_NE(host.events.back().find("Another launcher is running in"), std::string::npos);
    // Closed before the first one, to show that it leaves the files staged by the lock's holder
    // alone.
    EXPECT_TRUE(second.Close().empty());
    EXPECT_EQ(folder.Snapshot(), staged);
    EXPECT_TRUE(first.Close().empty());
}

TEST_F(ShippedFolderTest, HostileFilesAreRefusedByNameAndTheFolderStaysAsItWas) {
    // Lies next to the temporary folder and carries that folder's name, so tests in other
    // temporary folders do not share it.
    const std::string outside = folder.PathOf(
        "../" + std::filesystem::path(folder.Path()).filename().string() + "-outside.hud");
    struct Case {
        const char* name;
        std::function<void()> make;
        bool atClose = false;  // the file is refused at close, else at RUN
    };
    // Each case puts something unsuitable where a file belongs: a folder, a link to an endless
    // device, a FIFO that would block a reader, a link leading out of the folder, or nothing. The
    // run.e_ case has an empty function because removing the file is its whole preparation.
    const Case cases[] = {
        {"default.lev", [&] { std::filesystem::create_directory(folder.PathOf("default.lev")); }},
        {"UnitView.hud", [&] { std::filesystem::create_directory(folder.PathOf("UnitView.hud")); }},
        {"L1.lev", [&] { std::filesystem::create_directory(folder.PathOf("L1.lev")); }},
        {"BriefStart1.hud",
         [&] { std::filesystem::create_symlink("/dev/zero", folder.PathOf("BriefStart1.hud")); }},
        {"SampleVXANCO.rof", [&] { mkfifo(folder.PathOf("SampleVXANCO.rof").c_str(), 0644); }},
        {"UnitView.hud",
         [&] {
             std::ofstream(outside) << "outside";
             std::filesystem::create_symlink(outside, folder.PathOf("UnitView.hud"));
         }},
        {"run.e_", [&] {}},
        {"launcher.ini", [&] { mkfifo(folder.PathOf("launcher.ini").c_str(), 0644); }, true},
    };
    const auto shipped = Shipped();
    for (const Case& c : cases) {
        // The old entry has to go first: a folder, link or FIFO cannot be created over an existing
        // name.
        std::filesystem::remove(folder.PathOf(c.name));
        c.make();
        Launcher& l = Briefing(4);
        host.events.clear();
        // Taken after the briefing opened, because starting and choosing a mission already change
        // the folder. The comparison below thus covers RUN alone.
        const auto before = folder.Snapshot();
        Run(l);
        if (!c.atClose) {
            EXPECT_TRUE(runner.requests.empty()) << c.name;
            ASSERT_EQ(host.events.size(), 1u) << c.name;
            EXPECT_NE(host.events[0].find(folder.PathOf(c.name)), std::string::npos)
                << host.events[0];
            // Equality means that files staged before the bad one was met have been put back.
            EXPECT_EQ(folder.Snapshot(), before) << c.name;
        }
        const std::vector<std::string> errors = l.Close();
        // An unusable settings file does not stop the game; it shows only when Close tries to save
        // the setting.
        if (c.atClose) {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_NE(errors[0].find(folder.PathOf(c.name)), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << c.name;
        }
        runner.requests.clear();
        std::error_code ignored;
        // Exists only in the case with the outward link. Its text must be intact, so nothing was
        // written through the link.
        if (std::filesystem::exists(outside)) {
            EXPECT_EQ(folder.Read("../" + std::filesystem::path(outside).filename().string()),
                      "outside");
            std::filesystem::remove(outside, ignored);
        }
        std::filesystem::remove(folder.PathOf(c.name), ignored);
        // Puts the original back for the next case. launcher.ini is absent from this map and stays
        // removed.
        if (const auto was = shipped.find(c.name); was != shipped.end()) {
            folder.Write(c.name, was->second);
        }
    }
}

}  // namespace
