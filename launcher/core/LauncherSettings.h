#pragma once
// The launcher's own settings file beside its program ("launcher.ini"): [SETTINGS] Sound.
#include <string>

namespace LauncherSettings {

// Sounds in menu: on for "1", "t" or "true" (t and true in any letter case); off for anything
// else and when the file is missing or unreadable.
bool LoadLauncherSettings(const std::string& path);
// Writes the file anew: "[SETTINGS]" and "Sound=1" or "Sound=0". Throws ZelError naming the file
// when it cannot be written.
void SaveLauncherSettings(const std::string& path, bool soundInMenu);

}  // namespace LauncherSettings
