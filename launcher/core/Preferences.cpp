/*
 * Reads and writes the settings switches by walking the table kSwitches, where ticks[i] belongs to
 * row i. A new switch therefore needs a row and a higher kCount, but no code here.
 */
#include "launcher/core/Preferences.h"

#include <filesystem>
#include <system_error>

#include "core/DataFileName.h"
#include "launcher/core/IniHelpers.h"

namespace Preferences {

namespace {

std::string FileOf(const std::string& folder) {
    return DataFileName::ForInput((std::filesystem::path(folder) / kFileName).string());
}

}  // namespace

std::optional<Ticks> LoadPreferences(const std::string& folder) {
    const std::string path = FileOf(folder);
    std::error_code error;
    // An error in this check also counts as a missing file, so the caller gets nothing instead of
    // an exception.
    if (!std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    Ticks ticks{};
    for (size_t i = 0; i < kSwitches.size(); ++i) {
        const PreferenceSwitch& s = kSwitches[i];
        const std::string value = IniHelpers::ReadIniValue(path, s.key, s.section);
        ticks[i] = s.numeric ? value == "1" : IniHelpers::EqualNoCase(value, "t");
    }
    return ticks;
}

void SavePreferences(const std::string& folder, const Ticks& ticks) {
    const std::string path = FileOf(folder);
    for (size_t i = 0; i < kSwitches.size(); ++i) {
        const PreferenceSwitch& s = kSwitches[i];
        // A ticked "Linear" is numeric and is written as "1"; a ticked "Fog" is not and is written
        // as "t".
        const std::string_view value = s.numeric ? (ticks[i] ? "1" : "0") : (ticks[i] ? "t" : "f");
        IniHelpers::WriteIniValue(path, s.section, s.key, value);
    }
}

}  // namespace Preferences
