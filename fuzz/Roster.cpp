// Fuzzes the rosters "Roster1.ini" and "Roster2.ini" (the input's two parts): whatever they
// hold, looking a character up fills its state from the first file that has it, or answers
// false with the state untouched, never a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "actors/Roster.h"
#include "core/CharacterState.h"
#include "core/ZelError.h"
#include "fuzz/FuzzInput.h"

namespace {

using fuzzinput::Check;

// The names of the first sections of a roster text, as a header line spells them.
void CollectSectionNames(const std::string& text, std::vector<std::string>& names) {
    std::size_t at = 0;
    while (names.size() < 4 && (at = text.find('[', at)) != std::string::npos) {
        const std::size_t end = text.find_first_of("]\n", at + 1);
        names.push_back(
            text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
        at = end == std::string::npos ? text.size() : end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzinput::EnterWorkDir("roster");
    const std::vector<std::string> files = fuzzinput::SplitParts(data, size, 2);
    fuzzinput::WriteFile("Roster1.ini", files[0]);
    fuzzinput::WriteFile("Roster2.ini", files[1]);
    std::vector<std::string> names{roster::kDefaultPlayerName};
    CollectSectionNames(files[0], names);
    CollectSectionNames(files[1], names);
    names.resize(std::min<std::size_t>(names.size(), 3));
    for (const std::string& name : names) {
        CharacterState state;
        state.SetModelFile("untouched");
        try {
            if (ReadRosterEntry(name, state)) {
                Check(std::strlen(state.GetName()) <= name.size());
            } else {
                Check(state.GetModelFile() == "untouched");
            }
        } catch (const ZelError&) {
            // A roster present but unreadable.
        }
    }
    return 0;
}
