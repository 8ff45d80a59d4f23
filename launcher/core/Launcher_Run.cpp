#include "launcher/core/Launcher.h"

#include "core/ZelError.h"

void Launcher::RunMission() {
    try {
        files_.StageMission(selectedMission_, currentWeapon_);
    } catch (const ZelError& error) {
        host_.ShowError(error.Message());
        return;
    }
    if (!files_.Exists("run.exe")) {
        return;
    }
    host_.SetWindowVisible(false);
    RunAndWait(runner_, files_.PathOf("run.exe"), {}, host_.MaximizeTicked());
    host_.SetWindowVisible(true);
}
