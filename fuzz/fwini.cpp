// Fuzzes the ini reader: the first byte gives the length of an argument string that follows it,
// the rest is the file. Every getter runs on fixed names and on names taken from the file itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/Vertex3.h"
#include "core/fwini.h"

namespace {

void Query(const fwini& ini, const std::string& section, const std::string& key) {
    std::string value;
    int length = ini.GetString(section, key, value, "default");
    if (length != static_cast<int>(value.size()) && !(length == 0 && value == "default")) {
        __builtin_trap();
    }
    if (value.size() > 511) {
        __builtin_trap();
    }
    ini.GetInt(section, key, 0);
    ini.GetFloat(section, key, 0.0f);
    ini.GetBool(section, key, false);
    ini.GetVertex3(section, key, Vertex3());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    size_t argsLength = data[0] % 32;
    if (argsLength > size - 1) {
        argsLength = size - 1;
    }
    std::string args(reinterpret_cast<const char*>(data) + 1, argsLength);
    std::string text(reinterpret_cast<const char*>(data) + 1 + argsLength, size - 1 - argsLength);

    std::istringstream in(text);
    fwini ini(in, args);
    Query(ini, "Misc", "TimeScale");
    Query(ini, "ArgDefaults", "arg1");
    Query(ini, "", "");
    // A section and a key spelled as the file's first bytes after a '['.
    size_t bracket = text.find('[');
    if (bracket != std::string::npos) {
        std::string name = text.substr(bracket + 1, 8);
        Query(ini, name, name.substr(0, 3));
        Query(ini, name.substr(0, 4), name.substr(std::min<size_t>(4, name.size())));
    }
    return 0;
}
