/*
 * A press is only recorded and shown as pressed; the weapon change or the closing follows on
 * release, wherever the mouse is by then. MouseDown stores the hit button and arrow in two fields,
 * and MouseUp acts on them, redraws them unpressed and resets them to -1. Changes go straight to
 * the launcher's current weapon, so the number saved at construction is what lets the first button
 * undo them.
 */
#include "launcher/core/WeaponChooser.h"

#include <algorithm>
#include <array>

#include "launcher/core/Drawing.h"
#include "launcher/core/HitTests.h"

namespace {

void DrawArrow(int arrow, bool pressed, Painter& canvas) {
    if (arrow == 1) {
        Drawing::DrawArrowPanel(75, 55, 220, 20, true, pressed, canvas);
    } else if (arrow == 2) {
        Drawing::DrawArrowPanel(462, 55, 220, 20, false, pressed, canvas);
    }
}

}  // namespace

WeaponChooser::WeaponChooser(Launcher& launcher, Painter& canvas)
    : launcher_(launcher), canvas_(canvas), savedWeapon_(launcher.CurrentWeapon()) {
    Drawing::DrawCentredFrame(10, 520, 330, 20, canvas_);
    const TKqZelMenu buttons = LauncherTables::WeaponButtons();
    // The table is read from index 1 up to and including count, and pressedButton_ later indexes
    // it the same way.
    for (int b = 1; b <= buttons.count; ++b) {
        Drawing::DrawButton(buttons.buttons[static_cast<size_t>(b)], false, canvas_);
    }
    canvas_.SetPen(Colours::Lime);
    const std::array<Point, 4> top = {Point{75, 55}, Point{75, 40}, Point{462, 40}, Point{462, 55}};
    const std::array<Point, 4> bottom = {Point{75, 275}, Point{75, 290}, Point{462, 290},
                                         Point{462, 275}};
    // Each bracket is an open path of four points, so three lines: the top one goes from (75,55)
    // up to y 40, across to x 462 and down again.
    for (const auto* bracket : {&top, &bottom}) {
        for (size_t i = 0; i + 1 < bracket->size(); ++i) {
            canvas_.Line((*bracket)[i], (*bracket)[i + 1]);
        }
    }
    DrawArrow(1, false, canvas_);
    DrawArrow(2, false, canvas_);
    canvas_.SetPen(Colours::Gray);
    canvas_.Rectangle(1, 1, canvas_.Width() - 1, canvas_.Height() - 1);
}

void WeaponChooser::MouseDown(int x, int y) {
    pressedButton_ = HitTests::WeaponButtonAt(launcher_.TitleDone(), x, y);
    pressedArrow_ = HitTests::ArrowAt(x, y);
    if (pressedButton_ > 0) {
        if (pressedButton_ == 2) {
            launcher_.PlayMenuChangeSound();
        } else {
            launcher_.PlayClickSound();
        }
        Drawing::DrawButton(
            LauncherTables::WeaponButtons().buttons[static_cast<size_t>(pressedButton_)], true,
            canvas_);
    }
    if (pressedArrow_ > 0) {
        launcher_.PlayClickSound();
        DrawArrow(pressedArrow_, true, canvas_);
    }
}

void WeaponChooser::MouseUp() {
    if (pressedButton_ > 0) {
        Drawing::DrawButton(
            LauncherTables::WeaponButtons().buttons[static_cast<size_t>(pressedButton_)], false,
            canvas_);
        // Button 1 restores the saved weapon before closing, button 2 closes with the current
        // choice, and button 3 goes back to weapon 1 with the dialog left open.
        switch (pressedButton_) {
            case 1:
                launcher_.SetCurrentWeapon(savedWeapon_);
                closed_ = true;
                break;
            case 2:
                closed_ = true;
                break;
            case 3:
                launcher_.SetCurrentWeapon(1);
                break;
            default:
                break;
        }
        pressedButton_ = -1;
    }
    if (pressedArrow_ == 1) {
        DrawArrow(1, false, canvas_);
        // The choice stops at both ends instead of wrapping: at weapon 1 this arrow gives max(0,
        // 1) = 1, and the other arrow stays at WeaponCount.
        launcher_.SetCurrentWeapon(std::max(launcher_.CurrentWeapon() - 1, 1));
    } else if (pressedArrow_ == 2) {
        DrawArrow(2, false, canvas_);
        launcher_.SetCurrentWeapon(
            std::min(launcher_.CurrentWeapon() + 1, LauncherTables::WeaponCount));
    }
    pressedArrow_ = -1;
}
