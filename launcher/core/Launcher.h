#pragma once
// The launcher's main window behaviour: the title screen, the mission menu and the briefing, the
// mouse and key handling, the menu sounds, RUN and the clean-up at close. It draws through the
// host's painter and reaches files only in the launcher's folder.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/GameFiles.h"
#include "launcher/core/LauncherHost.h"
#include "launcher/core/LauncherTables.h"
#include "launcher/core/ProcessRunner.h"
#include "launcher/core/SoundPlayer.h"

class Launcher {
public:
    struct Services {
        LauncherHost& host;
        SoundPlayer& sounds;
        ProcessRunner& runner;
    };

    // Puts back what an earlier launcher left staged (or, while that launcher or the game it
    // started still runs, says so and stays Blocked), starts the staging record, copies "run.e_"
    // over "run.exe" and loads the settings file ("launcher.ini" beside the program).
    // 'randomUnit' is the walker-model draw of GameFiles.
    Launcher(std::string folder, std::string settingsFile, Services services,
             std::function<double()> randomUnit = {});

    void Activate();
    void KeyPress();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void SetSoundInMenu(bool on) { soundInMenu_ = on; }
    // Clean-up and settings; the messages of the steps that failed.
    std::vector<std::string> Close();
    // The folder is in use by another launcher or a game an earlier one started: this launcher
    // changes nothing and is to be closed.
    bool Blocked() const { return blocked_; }

    void PlayClickSound();
    void PlayMenuChangeSound();
    void PlaySplashSound();
    void PlayRunSound();

    int MenuLevel() const { return menuLevel_; }
    int SelectedMission() const { return selectedMission_; }
    int CurrentWeapon() const { return currentWeapon_; }
    void SetCurrentWeapon(int weapon) { currentWeapon_ = weapon; }
    bool TitleDone() const { return titleDone_; }
    bool SoundInMenu() const { return soundInMenu_; }
    const GameFiles& Files() const { return files_; }
    // A picture of the folder "BMP".
    std::string PicturePath(const std::string& name) const;

private:
    void ShowMenu(int level);
    void DrawMenuScreen(int level);
    void DrawMissionMenu();
    void DrawBriefing();
    void DrawBriefingArrows();
    void RunMission();
    void PlaySound(const char* name, int player);
    void UpdateSoundsBox();

    GameFiles files_;
    std::string settingsFile_;
    LauncherHost& host_;
    SoundPlayer& sounds_;
    ProcessRunner& runner_;
    std::array<TKqZelMenu, LauncherTables::MenuCount + 1> menus_;
    int menuLevel_ = 0;
    int selectedMission_ = 0;
    int currentWeapon_ = 1;
    bool titleDone_ = false;
    bool soundInMenu_ = false;
    bool blocked_ = false;
};
