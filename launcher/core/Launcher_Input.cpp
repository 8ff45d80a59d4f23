/*
 * Turns keys and mouse events into screen changes. A press gives the feedback, drawing the pressed
 * look and playing the sound, and a release carries out the button's action; choosing a mission is
 * the exception and happens on the press. Both mouse handlers do nothing while menuLevel_ is 0,
 * which lasts until the first key leaves the title screen.
 */
#include "launcher/core/Launcher.h"

#include "core/ZelError.h"
#include "launcher/core/Drawing.h"
#include "launcher/core/HitTests.h"

// The first key leaves the title for the mission menu. Later keys redraw that menu when it is
// showing and leave the briefing as it is.
void Launcher::KeyPress() {
    if (!titleDone_) {
        menuLevel_ = 1;
    }
    if (menuLevel_ == 1) {
        ShowMenu(1);
    }
    titleDone_ = true;
    UpdateSoundsBox();
}

void Launcher::MouseDown(int x, int y) {
    if (menuLevel_ <= 0) {
        return;
    }
    Painter& canvas = host_.Canvas();
    // Both hits are found before anything changes, so a press that opens the briefing is not also
    // tested against the briefing's buttons.
    const int b = HitTests::MenuButtonAt(menus_[static_cast<size_t>(menuLevel_)], titleDone_, x, y);
    const int c = HitTests::MissionAt(menuLevel_, titleDone_, x, y);
    if (menuLevel_ == 1) {
        if (HitTests::InAboutBox(x, y)) {
            PlayClickSound();
            Drawing::DrawAboutBox(600, 440, 30, 30, true, canvas);
        }
        if (HitTests::InSettingsBox(x, y)) {
            PlayClickSound();
            Drawing::DrawSettingsBox(555, 440, 35, 30, true, canvas);
        }
    }
    if (b > 0) {
        Drawing::DrawButton(menus_[static_cast<size_t>(menuLevel_)].buttons[static_cast<size_t>(b)],
                            true, canvas);
        // Button 2 exists only on the briefing, as RUN, and has its own sound below instead of the
        // click.
        if (b != 2) {
            PlayClickSound();
        }
        if (menuLevel_ == 2 && b == 2) {
            PlayRunSound();
        }
        if (menuLevel_ == 2 && (b == 3 || b == 4)) {
            DrawBriefingArrows();
        }
    }
    if (c > 0) {
        Drawing::DrawMissionList(160, 282, 260, 20, LauncherTables::MissionCount, c, canvas);
        // The level and the mission are set before ShowMenu, because DrawBriefing reads
        // selectedMission_.
        menuLevel_ = 2;
        PlayMenuChangeSound();
        selectedMission_ = c;
        // A failed roster copy is reported, and the briefing opens all the same.
        try {
            files_.CopyRosterFor(c);
        } catch (const ZelError& error) {
            host_.ShowError(error.Message());
        }
        ShowMenu(2);
        host_.SetMemoVisible(true);
        DrawBriefingArrows();
    }
}

void Launcher::MouseUp(int x, int y) {
    if (menuLevel_ <= 0) {
        return;
    }
    Painter& canvas = host_.Canvas();
    // The level is kept because RETURN and RUN set menuLevel_ back to 1 below.
    const int level = menuLevel_;
    const int b = HitTests::MenuButtonAt(menus_[static_cast<size_t>(level)], titleDone_, x, y);
    if (level == 1 && HitTests::InAboutBox(x, y)) {
        Drawing::DrawAboutBox(600, 440, 30, 30, false, canvas);
        host_.ShowAboutDialog();
    }
    if (level == 1 && HitTests::InSettingsBox(x, y)) {
        PlayClickSound();
        Drawing::DrawSettingsBox(555, 440, 35, 30, false, canvas);
        host_.ShowSettingsDialog();
    }
    if (b > 0) {
        Drawing::DrawButton(menus_[static_cast<size_t>(level)].buttons[static_cast<size_t>(b)],
                            false, canvas);
        if (level == 1 && b == 1) {
            host_.CloseWindow();
        } else if (level == 2) {
            switch (b) {
                case 1:
                case 2:
                    menuLevel_ = 1;
                    ShowMenu(1);
                    host_.SetMemoVisible(false);
                    // The mission menu is already drawn when RunMission hides the window, so it is
                    // what the player finds after the game.
                    if (b == 2) {
                        UpdateSoundsBox();
                        RunMission();
                    }
                    break;
                case 3:
                    Drawing::DrawScrollArrow(75, 435, 20, true, canvas);
                    host_.ScrollMemoToEnd();
                    break;
                case 4:
                    Drawing::DrawScrollArrow(135, 433, 20, false, canvas);
                    host_.ScrollMemoToStart();
                    break;
                case 5:
                    host_.ShowWeaponDialog();
                    break;
                default:
                    break;
            }
        }
    }
    UpdateSoundsBox();
}
