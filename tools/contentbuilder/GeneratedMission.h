#pragma once
// What the missions that the builder makes itself (the test mission and the stress mission)
// write alike: a level from its source, each soldier's section of the mission file and roster
// entry, and the check of the mission against its level, its rosters and the shipped
// "Objects.ini", the same as the shipped missions get.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/contentbuilder/LevelPlan.h"

class RunFolder;
class TextureCatalogue;
class fwini;

class GeneratedMission {
public:
    // One soldier: its section of the mission file and its roster entry.
    struct Soldier {
        std::string name;         // section, call sign and nickname
        int control = 1;          // 0: the player's character
        std::string object;       // the ZELOBJECT key
        std::string description;  // the roster's Type
        int classId = 0;
        int team = 0;
        int squad = 0;
        std::string squadName;
        int targetId = 0;
        int goal = 0;
        int room = 0;  // from 1
        float x = 0.0f;
        float y = 0.0f;
        int accuracy = 50;
    };

    // Parses the level source of `base` and writes its room files, level file and object file.
    static LevelPlan WriteLevel(const std::string& source, const std::string& base,
                                const TextureCatalogue& catalogue, RunFolder& out);
    // The soldier's section, after a blank line.
    static void WriteSection(std::ostream& text, const Soldier& soldier);
    // The roster of the soldiers, a blank line between entries.
    static std::string Roster(const std::vector<Soldier>& soldiers);
    // Checks the mission of `base` against its level, the rosters (searched in order, as the
    // game does) and data/files/Objects.ini; throws SourceError at the first fault.
    static void Check(const std::string& mission, const std::string& base, const LevelPlan& level,
                      const std::vector<const fwini*>& rosters, const std::filesystem::path& data);
};
