/*
 * Keeps one value, whether menu sounds are on, in a small ini file. Loading turns a missing or
 * unreadable file into "off", while saving catches nothing, so a failed write reaches the caller.
 */
#include "launcher/core/LauncherSettings.h"

#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"
#include "core/ZelError.h"
#include "launcher/core/FolderFiles.h"
#include "launcher/core/IniHelpers.h"

namespace LauncherSettings {

bool LoadLauncherSettings(const std::string& path) {
    const std::string resolved = DataFileName::ForInput(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(resolved, error)) {
        return false;
    }
    // A file that exists can still fail to be read; that counts as sounds off.
    try {
        const std::string value = IniHelpers::ReadIniValue(resolved, "Sound", "[SETTINGS]");
        return value == "1" || IniHelpers::EqualNoCase(value, "t") ||
               IniHelpers::EqualNoCase(value, "true");
    } catch (const ZelError&) {
        return false;
    }
}

void SaveLauncherSettings(const std::string& path, bool soundInMenu) {
    const std::string resolved = DataFileName::ForOutput(path);
    // The text replaces the whole file, so other keys in it do not survive a save.
    FolderFiles::Write(resolved, soundInMenu ? "[SETTINGS]\nSound=1\n" : "[SETTINGS]\nSound=0\n");
}

}  // namespace LauncherSettings
