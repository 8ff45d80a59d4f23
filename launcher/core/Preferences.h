#pragma once
// The eight switches of the settings dialog and their keys in "Preferencez.ini" of the launcher's
// folder, in the order in which OK writes them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

struct PreferenceSwitch {
    std::string_view caption;
    std::string_view section;
    std::string_view key;
    bool numeric;  // written "1"/"0" and read as ticked for "1"; else "t"/"f", "t" in any case
    bool shown;
};

namespace Preferences {

inline constexpr std::string_view kFileName = "Preferencez.ini";
inline constexpr int kCount = 8;

inline constexpr std::array<PreferenceSwitch, kCount> kSwitches = {{
    {"Interpolation", "[Graphics]", "Linear", true, true},
    {"Mip Mapping", "[Graphics]", "MipMap", true, true},
    {"Shadows", "[Graphics]", "Shadows", true, true},
    {"No Lights", "[Graphics]", "NoLights", false, true},
    {"Light Maps", "[Graphics]", "Lightmaps", false, true},
    {"Fog", "[Graphics]", "Fog", false, true},
    {"Direct 3D", "[Graphics]", "Direct3D", false, false},
    {"Sounds", "[Sounds]", "Enable", false, true},
}};

using Ticks = std::array<bool, kCount>;

// The switches as the file of the folder holds them; nothing when the file does not exist.
// Throws ZelError naming the file when it exists but cannot be read.
std::optional<Ticks> LoadPreferences(const std::string& folder);
// Writes the eight keys in the table's order; a key the file lacks is not added. Throws ZelError
// "Cannot open file <path>" when the file cannot be opened.
void SavePreferences(const std::string& folder, const Ticks& ticks);

}  // namespace Preferences
