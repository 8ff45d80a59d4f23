/*
 * Runs the launcher's session: startup recovers what an earlier run left, starts a new record and
 * prepares the game program, and Close undoes the changes and saves the sound setting. A folder
 * still in use sets blocked_, which cuts startup short and turns Close into a no-op. The sound
 * functions all go through PlaySound, which soundInMenu_ switches.
 */
#include "launcher/core/Launcher.h"

#include "core/ZelError.h"
#include "launcher/core/LauncherSettings.h"

Launcher::Launcher(std::string folder, std::string settingsFile, Services services,
                   std::function<double()> randomUnit)
    : files_(std::move(folder), std::move(randomUnit)),
      settingsFile_(std::move(settingsFile)),
      host_(services.host),
      sounds_(services.sounds),
      runner_(services.runner) {
    const StagingRecord::Earlier earlier = files_.Record().Recover();
    if (earlier.kind == StagingRecord::Earlier::Kind::GameRunning ||
        earlier.kind == StagingRecord::Earlier::Kind::LauncherRunning) {
        // The folder's changes belong to the run that is still going, so Close must neither put
        // files back nor save settings.
        blocked_ = true;
        host_.ShowError(earlier.Message(files_.Folder()));
        return;
    }
    for (const std::string& error : earlier.errors) {
        host_.ShowError(error);
    }
    try {
        // Begin comes first, because without it the copy over "run.exe" would not be noted and
        // could not be undone. A ZelError is shown and startup goes on.
        files_.Record().Begin();
        files_.PrepareGameProgram();
    } catch (const ZelError& error) {
        host_.ShowError(error.Message());
    }
    soundInMenu_ = LauncherSettings::LoadLauncherSettings(settingsFile_);
}

std::string Launcher::PicturePath(const std::string& name) const {
    return files_.PathOf("BMP/" + name);
}

void Launcher::Activate() {
    if (!titleDone_) {
        PlaySplashSound();
    }
}

std::vector<std::string> Launcher::Close() {
    if (blocked_) {
        return {};
    }
    std::vector<std::string> errors = files_.CleanUpGameFiles();
    // A failed save joins the put-back errors, so the caller receives both.
    try {
        LauncherSettings::SaveLauncherSettings(settingsFile_, soundInMenu_);
    } catch (const ZelError& error) {
        errors.push_back(error.Message());
    }
    return errors;
}

void Launcher::PlaySound(const char* name, int player) {
    if (!soundInMenu_) {
        return;
    }
    const std::string path = files_.PathOf(std::string("WAV/") + name);
    if (!files_.Exists(std::string("WAV/") + name)) {
        return;
    }
    // A missing file leaves the sound on, but a failed Play switches it off for all later sounds,
    // and Close saves that state.
    if (!sounds_.Play(path, player)) {
        soundInMenu_ = false;
    }
}

void Launcher::PlayClickSound() {
    PlaySound("start.wav", 1);
}

void Launcher::PlayMenuChangeSound() {
    PlaySound("unrchange.wav", 1);
}

void Launcher::PlaySplashSound() {
    PlaySound("splash.wav", 2);
}

void Launcher::PlayRunSound() {
    PlaySound("xrik.wav", 2);
}

void Launcher::UpdateSoundsBox() {
    host_.SetSoundsBox(menuLevel_ == 1, soundInMenu_);
}
