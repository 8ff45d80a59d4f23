/*
 * Turns the text of a mission AI file into the plain text that the launcher shows as a briefing.
 * The text is first split into sections by name; the section with CONTROL=0 then gives the
 * player's team, and the teams that the [Mission] section names become one paragraph apiece. A
 * team's orders are found by following the names in its objective list to further sections. Room
 * numbers are looked up in the level and replaced by the rooms' names. Absent keys and sections
 * raise no error here: they lead to empty texts, skipped entries or stock phrases.
 */
#include "tools/contentbuilder/LauncherBriefing.h"

#include <map>
#include <sstream>
#include <vector>

#include "tools/contentbuilder/LevelPlan.h"

namespace {

using Section = std::map<std::string, std::string>;

// A key line belongs to the last header seen, so keys ahead of the first header are dropped.
// Sections of the same name merge, and a repeated key keeps its last value. Names and values are
// stored untrimmed and with their letter case, so "TEAMID = 3" would be filed under "TEAMID " with
// a trailing blank, which the lookups below do not match.
std::map<std::string, Section> SectionsByName(const std::string& text) {
    std::map<std::string, Section> sections;
    std::istringstream in(text);
    std::string line, name;
    while (std::getline(in, line)) {
        // getline cuts at the line feed alone. A carriage return left at the end would hide the
        // closing bracket from the header test and would become part of the values.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            name = line.substr(1, line.size() - 2);
            // Indexing the map creates the entry, so a header without keys still counts as an
            // existing section.
            sections[name];
        } else if (const size_t equals = line.find('=');
                   equals != std::string::npos && !name.empty()) {
            sections[name][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return sections;
}

// Empty items are dropped: "3,,5," gives "3" and "5", and an empty text gives no items. Blanks
// around an item stay part of it.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator is put before an item: of three, the one at index 1 gets ", " and the one
        // at index 2, being the last, gets " and ".
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}

// Rooms are numbered from 1, so "2" names level.rooms[1]. Numbers outside the level are left out,
// and so is text that is no number, which atoi reads as 0.
std::string RoomsOf(const std::string& list, const LevelPlan& level) {
    std::vector<std::string> names;
    for (const std::string& number : Split(list)) {
        const int room = std::atoi(number.c_str());
        if (room >= 1 && room <= static_cast<int>(level.rooms.size())) {
            names.push_back(level.rooms[static_cast<size_t>(room - 1)].name);
        }
    }
    return names.empty() ? std::string("the whole level") : "the " + Listed(names);
}

// What an objective asks, in a few words.
std::string Objective(const Section& objective, const LevelPlan& level) {
    const auto value = [&objective](const char* key) {
        const auto found = objective.find(key);
        return found == objective.end() ? std::string() : found->second;
    };
    const std::string rooms = RoomsOf(value("ROOM"), level);
    static const std::map<int, std::string> kVerbs = {{200, "hold formation in"},
                                                      {201, "defend"},
                                                      {202, "attack"},
                                                      {203, "seek and destroy in"},
                                                      {204, "infiltrate"},
                                                      {205, "escort through"},
                                                      {206, "delay the enemy in"},
                                                      {207, "capture"},
                                                      {208, "fetch an item from"},
                                                      {210, "escape from"},
                                                      {211, "survive in"},
                                                      {212, "enter"},
                                                      {214, "sweep"},
                                                      {215, "defend"},
                                                      {216, "enter"},
                                                      {217, "train in"},
                                                      {218, "turn on their own in"}};
    const int type = std::atoi(value("TYPE").c_str());
    // This type is worded apart from the table because the TARGETS value stands inside the phrase:
    // TARGETS=3 in a room named Hall gives "destroy 3 targets in the Hall".
    if (type == 209) {
        const std::string targets = value("TARGETS");
        return "destroy " + (targets.empty() ? std::string("the targets") : targets + " targets") +
               " in " + rooms;
    }
    const auto verb = kVerbs.find(type);
    // A type without an entry in the table, including the 0 that a missing TYPE yields, reads as
    // "hold".
    return (verb == kVerbs.end() ? std::string("hold") : verb->second) + " " + rooms;
}

// The orders keep the sequence of the team's MISSIONOBJECTIVES. A name without a section of its
// own is skipped, and a team left with no orders is said to hold its ground.
std::string Orders(const Section& team, const std::map<std::string, Section>& sections,
                   const LevelPlan& level) {
    std::vector<std::string> orders;
    const auto list = team.find("MISSIONOBJECTIVES");
    for (const std::string& name : Split(list == team.end() ? "" : list->second)) {
        if (const auto objective = sections.find(name); objective != sections.end()) {
            orders.push_back(Objective(objective->second, level));
        }
    }
    return orders.empty() ? std::string("hold their ground") : Listed(orders);
}

// Counts the items of the key's comma list; a missing key counts as 0.
size_t Count(const Section& team, const char* key) {
    const auto found = team.find(key);
    return found == team.end() ? 0 : Split(found->second).size();
}

std::string Soldiers(size_t count) {
    return std::to_string(count) + (count == 1 ? " soldier" : " soldiers");
}

}  // namespace

std::string LauncherBriefing::Text(const std::string& title, const std::string& missionText,
                                   const LevelPlan& level) {
    const std::map<std::string, Section> sections = SectionsByName(missionText);
    const Section* player = nullptr;
    // The map is walked in the order of the names and a later match replaces an earlier one, so of
    // several sections with CONTROL=0 the one whose name sorts last is the player. With none, the
    // pointer stays null and get answers with empty texts.
    for (const auto& [name, keys] : sections) {
        if (const auto control = keys.find("CONTROL");
            control != keys.end() && control->second == "0") {
            player = &keys;
        }
    }
    const auto get = [](const Section* keys, const char* key) {
        if (!keys) {
            return std::string();
        }
        const auto found = keys->find(key);
        return found == keys->end() ? std::string() : found->second;
    };
    const std::string playerTeam = get(player, "TEAMID");

    std::ostringstream text;
    text << "MISSION: " << title << "\n\n";
    const auto teams = sections.find("Mission");
    if (teams != sections.end()) {
        // The paragraphs follow the sorted keys of [Mission], not their order in the file. An
        // entry whose value names no section is passed over, so the section may hold other
        // settings too.
        for (const auto& [side, teamName] : teams->second) {
            const auto team = sections.find(teamName);
            if (team == sections.end()) {
                continue;
            }
            const std::string id = get(&team->second, "TEAMID");
            const size_t start = Count(team->second, "STARTNPCS");
            const size_t more = Count(team->second, "REINFORCEMENTS");
            const std::string reinforcements =
                more > 0 ? ", " + std::to_string(more) + " more to come" : "";
            // The team numbers are compared as text, so "1" and "01" would be different teams.
            if (id == playerTeam) {
                text << "You lead squad " << get(player, "SQUADNAME") << " of team " << id << " as "
                     << get(player, "CALLSIGN") << ": " << Soldiers(start) << reinforcements
                     << ". Your orders: " << Orders(team->second, sections, level) << ".\n\n";
            } else {
                text << "Against you: team " << id << " (" << side << "), " << Soldiers(start)
                     << reinforcements
                     << ". Their orders: " << Orders(team->second, sections, level) << ".\n\n";
            }
        }
    }
    text << "You start in " << RoomsOf(get(player, "ROOM"), level) << "; the complex has "
         << level.rooms.size() << " rooms.\n\nGood luck, soldier.\n";
    return text.str();
}
