#pragma once
// What the launcher's main window offers the launcher's behaviour: its picture surface, the
// controls beside it, the dialogs and the window itself.
#include <string>

#include "launcher/core/Painter.h"

class LauncherHost {
public:
    virtual ~LauncherHost() = default;

    virtual Painter& Canvas() = 0;
    // "press any button..." emptied and disabled.
    virtual void ClearLabel() = 0;
    virtual void SetMemoText(const std::string& text) = 0;
    virtual void SetMemoVisible(bool visible) = 0;
    virtual void ScrollMemoToStart() = 0;
    // Appends one blank to the memo's last line and scrolls to its end.
    virtual void ScrollMemoToEnd() = 0;
    virtual void SetMaximizeShown(bool shownAndEnabled) = 0;
    virtual bool MaximizeTicked() const = 0;
    virtual void SetSoundsBox(bool visible, bool ticked) = 0;
    // Modal dialogs; each returns when its dialog has closed.
    virtual void ShowAboutDialog() = 0;
    virtual void ShowSettingsDialog() = 0;
    virtual void ShowWeaponDialog() = 0;
    virtual void SetWindowVisible(bool visible) = 0;
    virtual void CloseWindow() = 0;
    virtual void ShowError(const std::string& message) = 0;
};
