#pragma once
// The weapon choice dialog's behaviour: the weapon shown, the three buttons and the two arrow
// panels, acting on the release on whatever was pressed.
#include "launcher/core/Launcher.h"
#include "launcher/core/Painter.h"

class WeaponChooser {
public:
    // Remembers the weapon the dialog opened with and draws the dialog's frame and controls.
    WeaponChooser(Launcher& launcher, Painter& canvas);

    void MouseDown(int x, int y);
    void MouseUp();

    bool Closed() const { return closed_; }
    int SavedWeapon() const { return savedWeapon_; }

    static constexpr const char* kNoShootText = " (doesn't shoot)";
    static constexpr const char* kOneKindText =
        "You may take only one kind of weapon in the mission ";

private:
    Launcher& launcher_;
    Painter& canvas_;
    int savedWeapon_;
    int pressedButton_ = -1;
    int pressedArrow_ = -1;
    bool closed_ = false;
};
