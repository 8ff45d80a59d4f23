/*
 * Gathers the names that rosters and missions use, turns them and a fixed table of phrases into
 * grammar source, and derives the other two outputs from that one text. The source is compiled to
 * JSGF, and the words of its phrases are compared with the recogniser's dictionary to make the
 * extra pronunciations. Since both start from the same source, the grammar and the word list can't
 * drift apart. Names are gathered in a fixed order, so the same data gives the same source text.
 */
#include "tools/contentbuilder/GrammarWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/OwnMenNames.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/PronouncingDictionary.h"
#include "tools/contentbuilder/GrammarCompiler.h"
#include "tools/contentbuilder/IniSource.h"
#include "tools/contentbuilder/PronunciationMaker.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TestMissionWriter.h"

namespace fs = std::filesystem;

namespace {

// One row of the fixed table. An annotation may have several rows with different groups, which is
// how the rules tell "go to", which needs a target, from "find cover", which stands alone.
struct Phrases {
    const char* annotation;
    std::vector<const char*> phrases;
    const char* group = nullptr;  // the name the rules give them, when not the annotation's
};

// The fixed phrases of each annotation the translator reads. Where the translator compares the
// value (a stance, a formation, a support call, an object, a cover move) the phrase is one of
// the values it knows.
const std::vector<Phrases>& FixedPhrases() {
    // Each phrase here must keep to the words the compiler accepts, and each annotation or group
    // must match the names in kRules: the compiler refuses a rule that names a group without
    // phrases.
    static const std::vector<Phrases> table = {
        {"indirect_id", {"me"}},
        {"receiver_squad", {"to squad", "to my squad"}},
        {"receiver_team", {"to team", "to all teams"}},
        {"moveto_command", {"move to", "go to"}},
        {"moveto_command", {"get cover", "find cover"}, "cover_move"},
        {"jumpto_command", {"jump to"}},
        {"turnto_command", {"turn to", "face"}},
        {"shoot_command", {"shoot", "fire at"}},
        {"repair_command", {"heal", "repair", "rally", "recharge", "reload"}},
        {"weapon_command", {"change weapon"}},
        {"drop_command", {"drop"}},
        {"pick_command", {"pick up"}},
        {"activate_command", {"activate"}},
        {"use_command", {"use"}},
        {"operate_command", {"operate"}},
        {"stance_command", {"stand", "kneel", "crouch", "crawl", "prone", "hit the dirt", "fly"}},
        {"formation_command",
         {"formation", "echelon right", "echelon left", "skirmish right", "skirmish left", "wedge",
          "column"}},
        {"captured_command", {"captured"}},
        {"rescued_command", {"rescued"}},
        {"defend_goal", {"defend"}},
        {"attack_goal", {"attack"}},
        {"seekdestroy_goal", {"seek and destroy"}},
        {"infiltrate_goal", {"infiltrate"}},
        {"escort_goal", {"escort"}},
        {"delay_goal", {"delay"}},
        {"capture_goal", {"capture"}},
        {"getitem_goal", {"get"}},
        {"destroy_goal", {"destroy"}},
        {"escape_goal", {"escape"}},
        {"selfpreserve_goal", {"save yourself", "save yourselves"}},
        {"enterarea_goal", {"enter"}},
        {"reset_goal", {"as you were"}},
        {"object_thing", {"crate", "generator"}},
        {"coma_separator", {"and"}},
        {"colon_separator", {"over"}},
    };
    return table;
}

// How the parts make an order: who is ordered, then what, then at whom or where. Orders that
// name their own target (a stance, a formation, a call, a reset, a move to cover) end there;
// every other command or goal, a move to somewhere too, needs a target: "Bravo, go to" is no
// order. Two receivers or two targets are joined by
// "and"; no more, as a third is far more often a misheard word than an order. The fewer ways a
// phrase can go on, the fewer ways it can be misheard.
constexpr const char* kRules =
    R"(rule receiver = character_id | receiver_id | squad_id | indirect_id | speaker_id ( receiver_squad | receiver_team )
rule receivers = receiver [ coma_separator receiver ]
rule complete = stance_command | formation_command | captured_command | rescued_command | reset_goal
rule command = jumpto_command | turnto_command | shoot_command | repair_command | weapon_command | drop_command | pick_command | activate_command | use_command | operate_command
rule goal = defend_goal | attack_goal | seekdestroy_goal | infiltrate_goal | escort_goal | delay_goal | capture_goal | getitem_goal | destroy_goal | escape_goal | selfpreserve_goal | enterarea_goal
rule target = character_id | receiver_id | indirect_id | room_id | object_thing
rule targets = target [ coma_separator target ]
rule order = receivers [ colon_separator ] ( complete | cover_move | ( moveto_command | command | goal ) targets )
public order
)";

// Binary mode keeps the bytes as they are, line ends included; IniSource drops a carriage return
// itself.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ZelError("Can't read " + path.string() + ".");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The comparison is exact, so names that differ just in case are both kept. An empty name is
// dropped, as it would make a phrase without words. New names go to the end, which keeps the order
// of first finding.
void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// Each section name of a roster is taken as a call sign; the keys inside are not looked at.
void AddRoster(const IniSource& roster, GrammarWriter::Names& names) {
    for (const IniSection& section : roster.Sections())
        AddOnce(names.callSigns, section.name);
}

// Squad names come from whichever sections have a SQUADNAME. Location names take two steps:
// LOCATIONS in the mission's own section lists section names, and each of those sections gives the
// spoken NAME.
void AddMission(const IniSource& mission, GrammarWriter::Names& names) {
    for (const IniSection& section : mission.Sections()) {
        if (const IniKey* squad = section.Find("SQUADNAME"))
            AddOnce(names.squads, squad->value);
    }
    const IniSection* current = mission.Lookup("CurrentMission");
    const IniKey* locations = current != nullptr ? current->Find("LOCATIONS") : nullptr;
    // A mission without a list of locations still adds its squads, which were gathered above.
    if (locations == nullptr)
        return;
    // Splits at the commas: "Room1,Room2" looks up [Room1] and then [Room2]. An entry whose
    // section or NAME is not found is passed over without an error.
    std::istringstream list(locations->value);
    for (std::string section; std::getline(list, section, ',');) {
        const IniSection* location = mission.Lookup(section);
        if (const IniKey* name = location != nullptr ? location->Find("NAME") : nullptr)
            AddOnce(names.locations, name->value);
    }
}

// The quotes keep a phrase of several words together as one word of the source line, where the
// compiler expects it.
std::string Quoted(const std::string& phrase) {
    return "\"" + phrase + "\"";
}

}  // namespace

GrammarWriter::Names GrammarWriter::NamesOf(const fs::path& data) {
    Names names;
    // A roster that does not exist is skipped. One that exists but can't be read throws.
    for (const char* roster : {"Roster1.ini", "Roster2.ini"}) {
        const fs::path path = data / "files" / roster;
        if (fs::exists(path))
            AddRoster(IniSource(ReadText(path), path.string()), names);
    }
    // The generated roster and the test mission further down are read from memory, so their names
    // are in the grammar whether or not they have been written out.
    AddRoster(IniSource(TestMissionWriter::RosterSource(), "Roster2.ini (generated)"), names);
    std::vector<fs::path> missions;
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "missions"))
        if (entry.path().extension() == ".RAI")
            missions.push_back(entry.path());
    // Directory order is unspecified; sorting makes the order of names, and so the output, the
    // same on each run.
    std::sort(missions.begin(), missions.end());
    for (const fs::path& mission : missions)
        AddMission(IniSource(ReadText(mission), mission.string()), names);
    AddMission(IniSource(TestMissionWriter::MissionSource(),
                         std::string(TestMissionWriter::kBase) + ".RAI (generated)"),
               names);
    return names;
}

// The names must include at least one call sign, squad and location: the rules use character_id,
// squad_id and room_id, and the compiler refuses a name that has no phrases. A name with a
// character outside letters, digits, "'" and "-" also fails there.
std::string GrammarWriter::Source(const Names& names) {
    std::string source =
        "# The voice orders the speech grammar recognises, written by the content builder.\n"
        "# phrase ANNOTATION \"words\" [as GROUP] | rule NAME = EXPANSION | public NAME\n\n";
    for (const std::string& callSign : names.callSigns)
        source += "phrase character_id " + Quoted(callSign) + "\n";
    // Call signs are listed a second time so that each has two tokens, such as Bravo:character_id
    // for the one ordered and Bravo:speaker_id for use before "to squad" or "to team".
    for (const std::string& callSign : names.callSigns)
        source += "phrase speaker_id " + Quoted(callSign) + "\n";
    for (const std::string& men : OwnMenNames())
        source += "phrase receiver_id " + Quoted(men) + "\n";
    for (const std::string& squad : names.squads)
        source += "phrase squad_id " + Quoted(squad) + "\n";
    for (const std::string& location : names.locations)
        source += "phrase room_id " + Quoted(location) + "\n";
    // A row with a group gets the "as" form: phrase moveto_command "find cover" as cover_move.
    for (const Phrases& fixed : FixedPhrases())
        for (const char* phrase : fixed.phrases)
            source += "phrase " + std::string(fixed.annotation) + " " + Quoted(phrase) +
                      (fixed.group != nullptr ? " as " + std::string(fixed.group) : "") + "\n";
    return source + "\n" + kRules;
}

std::set<std::string> GrammarWriter::WordsOf(const std::string& source) {
    std::set<std::string> tokens;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        // Takes the text between the first and the last quote mark of the line.
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        // The test for "phrase " at the very start matters: the second comment line of the source
        // also has a quoted word, which must not count. A lone quote mark makes both positions
        // equal and is skipped too.
        if (line.rfind("phrase ", 0) != 0 || open == std::string::npos || close <= open)
            continue;
        std::string phrase = line.substr(open + 1, close - open - 1);
        // Joins the words as the compiler does, but without the annotation: "hit the dirt" becomes
        // hit_the_dirt.
        std::replace(phrase.begin(), phrase.end(), ' ', '_');
        tokens.insert(phrase);
    }
    return platform::PronouncingDictionary::WordsOf(tokens);
}

void GrammarWriter::Write(const fs::path& data, RunFolder& out) {
    const std::string source = Source(NamesOf(data));
    // Compiled before the first file is written, so a fault in the source throws without leaving
    // some of the three files behind.
    const std::string jsgf =
        GrammarCompiler::Compile(SourceFile::Split(source, kSource), "voiceorders");
    // Without the recogniser's dictionary every word is pronounced here.
    const std::set<std::string> words = WordsOf(source);
    // The words are passed to Load along with the dictionary's path, and the same set goes to the
    // pronunciation maker below, so both work on one list.
    platform::PronouncingDictionary known;
    known.Load(std::string(platform::PocketSphinxEngine::kModelFolder) + "/cmudict-en-us.dict",
               words);
    out.WriteFile(kSource, source, "the grammar writer");
    out.WriteFile(kGrammar, jsgf, "the grammar writer");
    out.WriteFile(kPronunciations, PronunciationMaker::Pronunciations(words, known),
                  "the grammar writer");
}
