#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <filesystem>

#include "launcher/core/Launcher.h"
#include "launcher/core/WeaponChooser.h"
#include "tests/launcher/LauncherFolder.h"
#include "tests/launcher/RecordingPainter.h"

namespace {

struct FakeHost : LauncherHost {
    Painter& Canvas() override { return painter; }
    void ClearLabel() override { labelCleared = true; }
    void SetMemoText(const std::string& text) override { memo = text; }
    void SetMemoVisible(bool visible) override { memoVisible = visible; }
    void ScrollMemoToStart() override { events.push_back("memo start"); }
    void ScrollMemoToEnd() override { events.push_back("memo end"); }
    void SetMaximizeShown(bool shown) override { maximizeShown = shown; }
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
        played.push_back(std::filesystem::path(path).filename().string() + " " +
                         std::to_string(player));
        return works;
    }
    std::vector<std::string> played;
    bool works = true;
};

struct FakeRunner : ProcessRunner {
    bool RunAndWait(const ProcessRequest& request) override {
        requests.push_back(request);
        return true;
    }
    std::vector<ProcessRequest> requests;
};

class LauncherTest : public ::testing::Test {
protected:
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
        launcher = std::make_unique<Launcher>(folder.Path(), folder.PathOf("launcher.ini"),
                                              Launcher::Services{host, sounds, runner},
                                              [] { return 0.0; });
        return *launcher;
    }
    // The briefing of a mission, the title and the menu passed.
    Launcher& Briefing(int mission) {
        Launcher& l = Make();
        l.KeyPress();
        const int y = 160 + 260 * (mission - 1) / 12 + 5;
        l.MouseDown(319, y);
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
    EXPECT_EQ(folder.Read("run.exe"), "program");
    l.Activate();
    EXPECT_THAT(sounds.played, ::testing::ElementsAre("splash.wav 2"));
    l.MouseDown(319, 408);
    l.MouseUp(275, 440);
    EXPECT_EQ(l.MenuLevel(), 0);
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
    EXPECT_EQ(host.painter.commands.size(), 2 * drawn);
}

TEST_F(LauncherTest, MissionPressOpensItsBriefing) {
    Launcher& l = Make();
    l.KeyPress();
    l.MouseDown(319, 408);
    EXPECT_EQ(l.MenuLevel(), 2);
    EXPECT_EQ(l.SelectedMission(), 12);
    EXPECT_EQ(folder.Read("roster1.ini"), "roster");
    l.MouseUp(319, 408);
    EXPECT_FALSE(host.soundsBoxVisible);
    EXPECT_TRUE(host.memoVisible);
    EXPECT_TRUE(host.maximizeShown);

    Briefing(11);
    EXPECT_EQ(folder.Read("roster1.ini"), "roster3");
    EXPECT_EQ(host.memo, "Vietnam briefing");
    EXPECT_THAT(host.painter.commands, ::testing::Contains("text 365,42 Vietnam"));
}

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
    l.MouseUp(60, 440);
    l.MouseUp(120, 440);
    EXPECT_THAT(host.events, ::testing::ElementsAre("weapons", "memo end", "memo start"));
    l.MouseUp(400, 440);
    EXPECT_EQ(l.MenuLevel(), 1);
    EXPECT_FALSE(host.memoVisible);
    EXPECT_TRUE(host.soundsBoxVisible);
}

TEST_F(LauncherTest, RunStagesAndStartsTheGameInItsFolderWithoutArguments) {
    Launcher& l = Briefing(4);
    l.SetCurrentWeapon(2);
    host.maximize = true;
    host.events.clear();
    l.MouseDown(520, 440);
    EXPECT_EQ(sounds.played.back(), "xrik.wav 2");
    l.MouseUp(520, 440);
    EXPECT_THAT(host.events, ::testing::ElementsAre("window hidden", "window shown"));
    ASSERT_EQ(runner.requests.size(), 1u);
    const ProcessRequest& run = runner.requests[0];
    EXPECT_EQ(run.program, folder.PathOf("run.exe"));
    EXPECT_EQ(run.directory, folder.Path());
    EXPECT_TRUE(run.arguments.empty());
    EXPECT_THAT(run.environment, ::testing::ElementsAre(
                                     std::pair<std::string, std::string>(kMaximizedVariable, "1")));
    EXPECT_EQ(folder.Read("SampleVXANCO.rof"), "[Weapons]\n1=VXAN17.rof\n");
    EXPECT_EQ(l.MenuLevel(), 1);
}

TEST_F(LauncherTest, RunWithAFileErrorShowsItAndStartsNothing) {
    std::filesystem::remove(folder.PathOf("SampleVXANCO.rof"));
    Launcher& l = Briefing(4);
    l.MouseDown(520, 440);
    l.MouseUp(520, 440);
    EXPECT_TRUE(runner.requests.empty());
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.back(), "error Cannot open file " + folder.PathOf("SampleVXANCO.rof"));
    EXPECT_EQ(l.MenuLevel(), 1);
}

TEST_F(LauncherTest, RunWithoutAGameProgramStagesAndStartsNothing) {
    std::filesystem::remove(folder.PathOf("run.e_"));
    Launcher& l = Briefing(4);
    host.events.clear();
    l.MouseDown(520, 440);
    l.MouseUp(520, 440);
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(l.MenuLevel(), 1);
    EXPECT_EQ(folder.Read("BriefStart1.hud"), "[LevelView]\nRoom=Com-outside.zel\n");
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
    sounds.works = false;
    l.PlayClickSound();
    EXPECT_FALSE(l.SoundInMenu());
    const size_t count = sounds.played.size();
    l.PlayRunSound();
    EXPECT_EQ(sounds.played.size(), count);
}

TEST_F(LauncherTest, SettingsFileValues) {
    struct Case {
        const char* text;
        bool on;
    };
    for (const Case& c :
         {Case{"[SETTINGS]\nSound=TRUE\n", true}, Case{"[SETTINGS]\nSound=t\n", true},
          Case{"[SETTINGS]\nSound=1\n", true}, Case{"[SETTINGS]\nSound=yes\n", false},
          Case{"[SETTINGS]\nSound=0\n", false}, Case{"[OTHER]\nSound=1\n", false}}) {
        folder.Write("launcher.ini", c.text);
        EXPECT_EQ(Make().SoundInMenu(), c.on) << c.text;
    }
    std::filesystem::remove(folder.PathOf("launcher.ini"));
    EXPECT_FALSE(Make().SoundInMenu());
}

TEST_F(LauncherTest, CloseCleansUpAndSavesTheSetting) {
    Launcher& l = Briefing(11);
    l.SetSoundInMenu(false);
    EXPECT_TRUE(l.Close().empty());
    EXPECT_FALSE(folder.Has("run.exe"));
    EXPECT_EQ(folder.Read("roster1.ini"), "roster0");
    EXPECT_EQ(folder.Read("launcher.ini"), "[SETTINGS]\nSound=0\n");
}

TEST_F(LauncherTest, WeaponDialogCancelAcceptSkipAndClampedArrows) {
    Launcher& l = Briefing(4);
    RecordingPainter canvas;
    {
        WeaponChooser chooser(l, canvas);
        for (int i = 0; i < 3; ++i) {
            chooser.MouseDown(470, 100);
            chooser.MouseUp();
        }
        EXPECT_EQ(l.CurrentWeapon(), 4);
        chooser.MouseDown(100, 340);  // CANCEL
        chooser.MouseUp();
        EXPECT_TRUE(chooser.Closed());
        EXPECT_EQ(l.CurrentWeapon(), 1);
    }
    {
        WeaponChooser chooser(l, canvas);
        chooser.MouseDown(60, 100);
        chooser.MouseUp();
        EXPECT_EQ(l.CurrentWeapon(), 1);
        for (int i = 0; i < 12; ++i) {
            chooser.MouseDown(470, 100);
            chooser.MouseUp();
        }
        EXPECT_EQ(l.CurrentWeapon(), 9);
        chooser.MouseDown(250, 340);  // SKIP
        chooser.MouseUp();
        EXPECT_FALSE(chooser.Closed());
        EXPECT_EQ(l.CurrentWeapon(), 1);
        chooser.MouseDown(470, 100);
        chooser.MouseUp();
        chooser.MouseDown(400, 340);  // ACCEPT, released anywhere
        chooser.MouseUp();
        EXPECT_TRUE(chooser.Closed());
        EXPECT_EQ(l.CurrentWeapon(), 2);
    }
}

}  // namespace
