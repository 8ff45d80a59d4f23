/*
 * Draws the mission menu and the briefing on the host's canvas. ShowMenu is the entry: it lays
 * down the background, builds the level's buttons and then draws that level's screen over them.
 * The drawing runs from back to front, so the order of the calls decides what stays visible. The
 * briefing also depends on selectedMission_, which must be set before it is shown.
 */
#include "launcher/core/Launcher.h"

#include <fstream>
#include <iterator>

#include "launcher/core/Drawing.h"

void Launcher::ShowMenu(int level) {
    // The background replaces the whole picture, so everything else has to be drawn after it.
    host_.Canvas().LoadPicture(PicturePath("menu.bmp"));
    host_.ClearLabel();
    // The buttons are built before the drawing, which takes them from menus_, as do the hit tests
    // of the mouse handlers.
    menus_[static_cast<size_t>(level)] = LauncherTables::BuildMenu(level);
    DrawMenuScreen(level);
}

void Launcher::DrawMenuScreen(int level) {
    if (level == 1) {
        DrawMissionMenu();
    } else if (level == 2) {
        DrawBriefing();
    }
}

void Launcher::DrawMissionMenu() {
    Painter& canvas = host_.Canvas();
    Drawing::DrawBitmapFile(PicturePath("vxalogo1.bmp"), 175, 35, canvas);
    canvas.SetPen(Colours::Lime);
    canvas.Rectangle(171, 31, 245, 107);
    Drawing::DrawCentredText(13, "SELECT MISSION", 340, 70, canvas);
    Drawing::DrawCentredFrame(20, 340, 100, 20, canvas);
    Drawing::DrawCentredFrame(140, 340, 300, 20, canvas);
    Drawing::DrawButton(menus_[1].buttons[1], false, canvas);
    // The 0 marks no mission as pressed; MouseDown draws the same list with the number of the
    // pressed row.
    Drawing::DrawMissionList(160, 282, 260, 20, LauncherTables::MissionCount, 0, canvas);
    host_.SetMaximizeShown(false);
    Drawing::DrawAboutBox(600, 440, 30, 30, false, canvas);
    Drawing::DrawSettingsBox(555, 440, 35, 30, false, canvas);
}

void Launcher::DrawBriefing() {
    Painter& canvas = host_.Canvas();
    const TKqZelMission& mission =
        LauncherTables::MissionTable().at(static_cast<size_t>(selectedMission_));
    // Called before and after the pictures are copied, so that the second call puts back frame
    // lines that a picture covered.
    const auto frames = [&canvas] {
        Drawing::DrawCutFrame(20, 20, 320, 80, 20, canvas);
        Drawing::DrawCutFrame(20, 120, 320, 320, 20, canvas);
        Drawing::DrawCutFrame(360, 20, 260, 420, 20, canvas);
    };
    frames();
    Drawing::DrawBitmapFile(PicturePath("vxalogo1.bmp"), 45, 27, canvas);
    canvas.SetPen(Colours::Lime);
    canvas.Rectangle(41, 23, 115, 98);
    Drawing::DrawCentredText(13, "MISSION BRIEFING", 215, 62, canvas);
    Drawing::DrawBitmapFile(PicturePath(mission.Picture1), 363, 35, canvas);
    Drawing::DrawBitmapFile(PicturePath(mission.Picture2), 363, 162, canvas);
    Drawing::DrawBitmapFile(PicturePath(mission.Picture3), 363, 289, canvas);
    frames();
    canvas.SetPen(Colours::DarkGreen);
    // The three picture boxes repeat every 127 pixels, at 40, 167 and 294. Each picture starts 5
    // pixels above its box and each caption 2 pixels below the box's top, so all three move
    // together.
    canvas.Rectangle(363, 40, 619, 163);
    canvas.Rectangle(363, 167, 619, 290);
    canvas.Rectangle(363, 294, 619, 417);
    canvas.SetFont(7, false, Colours::Orange);
    canvas.Text(365, 42, mission.Caption1);
    canvas.Text(365, 169, mission.Caption2);
    canvas.Text(365, 296, mission.Caption3);
    if (files_.Exists(mission.BriefingFile)) {
        std::ifstream in(files_.PathOf(mission.BriefingFile), std::ios::binary);
        if (in) {
            host_.SetMemoText(
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    host_.ScrollMemoToStart();
    for (int b = 1; b <= menus_[2].count; ++b) {
        Drawing::DrawButton(menus_[2].buttons[static_cast<size_t>(b)], false, canvas);
    }
    // The arrows come after the buttons, because buttons 3 and 4 would otherwise be painted over
    // them.
    DrawBriefingArrows();
    host_.SetMaximizeShown(true);
}

void Launcher::DrawBriefingArrows() {
    Drawing::DrawScrollArrow(75, 435, 20, true, host_.Canvas());
    Drawing::DrawScrollArrow(135, 433, 20, false, host_.Canvas());
}
