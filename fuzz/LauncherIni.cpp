// The launcher's line-based ini functions over any text: a text read as lines is written back
// byte for byte, a found section or key line is what was asked for, and replacing a value
// changes at most that one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "launcher/core/IniHelpers.h"
#include "launcher/core/LineFile.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LineFile file = LineFile::Parse(text);
    Check(file.Text() == text);

    IniHelpers::Lines lines = file.lines;
    for (std::string_view section : {"[Graphics]", "[StartText]", ""}) {
        for (std::string_view key : {"Fog", "Text", "1"}) {
            const int s = IniHelpers::FindSectionLine(section, 0, lines);
            const int k = IniHelpers::FindKeyLine(key, s + 1, lines);
            Check(k < 0 ||
                  (k > s && IniHelpers::EqualNoCase(
                                IniHelpers::KeyOf(lines[static_cast<std::size_t>(k)]), key)));
            (void)IniHelpers::ValueIn(lines, key, section);
            const IniHelpers::Lines before = lines;
            if (IniHelpers::ReplaceValue(lines, section, key, "x")) {
                Check(IniHelpers::ValueIn(lines, key, section) == "x");
            }
            Check(lines.size() == before.size());
            std::size_t changed = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                changed += lines[i] != before[i] ? 1 : 0;
            }
            Check(changed <= 1);
        }
    }
    return 0;
}
