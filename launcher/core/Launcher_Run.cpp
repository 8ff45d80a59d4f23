/*
 * Runs the chosen mission in three steps: check that the game program exists, stage the files,
 * then start the game and wait for it to end. The first two failures return before the window is
 * hidden.
 */
#include "launcher/core/Launcher.h"

#include "core/ZelError.h"

void Launcher::RunMission() {
    // Nothing is staged for a game that cannot start.
    if (!files_.Exists("run.exe")) {
        host_.ShowError("Cannot start the game: there is no game program " +
                        files_.PathOf("run.e_") + " (nor " + files_.PathOf("run.exe") +
                        "). The folder stays as it was.");
        return;
    }
    try {
        files_.StageMission(selectedMission_, currentWeapon_);
    } catch (const ZelError& error) {
        host_.ShowError(error.Message() + ". The folder stays as it was.");
        return;
    }
    host_.SetWindowVisible(false);
    // The callback writes the game's process id to the record before the wait, so that a later
    // launcher can tell that the game is still running.
    const bool started = RunAndWait(runner_, files_.PathOf("run.exe"), {}, host_.MaximizeTicked(),
                                    [this](long process) { files_.Record().NoteGame(process); });
    host_.SetWindowVisible(true);
    if (!started) {
        host_.ShowError("Cannot start the game " + files_.PathOf("run.exe") + ".");
    }
}
