#pragma once
// Checks a mission AI file (".RAI") before it goes into the run folder. The AI reads these files
// with no word of complaint: a section found under the wrong header, a list with a blank after a
// comma, a missing key read as 0 all give a mission that silently does something else. The
// checker refuses each such trap with its file and line, and checks the file against its level:
// rooms, floor points and target ids that exist, call signs the rosters know and object keys
// that "Objects.ini" maps.
#include <string>
#include <vector>

#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/LevelPlan.h"

class fwini;

// What a mission file is checked against.
struct MissionWorld {
    const LevelPlan* level = nullptr;
    std::vector<const fwini*> rosters;  // searched in order, as the game does
    const fwini* objects = nullptr;     // "Objects.ini"
};

class MissionChecker {
public:
    // Throws SourceError at the first fault.
    static void Check(const IniSource& mission, const MissionWorld& world);
};
