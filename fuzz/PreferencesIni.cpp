// Fuzzes "Preferences.ini": whatever the file holds, reading it leaves every preference a value
// (the file's, or the default of a key it lacks or cannot read) and never throws or crashes.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/Preferences.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The file of this process, written anew for every input.
const std::string& FileName() {
    static const std::string name =
        (fs::temp_directory_path() / ("zel_fuzz_prefs-" + std::to_string(::getpid()) + ".ini"))
            .string();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    {
        std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Preferences prefs;
    prefs.Load(FileName());
    for (int i = 1; i <= kPrefFlagCount; ++i) {
        prefs.Flag(i);
    }
    for (int i = 0; i < kPrefIntCount; ++i) {
        prefs.Int(i);
    }
    // The scale of game time divides and multiplies every step: it must stay a number.
    Check(!std::isnan(prefs.Double(kPrefTimeScale)));
    return 0;
}
