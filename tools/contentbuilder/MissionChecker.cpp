/*
 * Checks a mission description against the level, rosters and object list it will be played with,
 * and stops at the first problem with a message for its line. The walk starts at [CurrentMission]
 * and follows names from section to section: locations, then each team with its objectives and
 * NPCs. On the way it gathers objective ids, target ids, the player's character and the first NPC
 * created. Rules that depend on several teams, such as one player and known targets, are judged
 * only after the last team has been read.
 */
#include "tools/contentbuilder/MissionChecker.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "core/fwini.h"

namespace {

// Goal kinds the AI builds from an objective, and the start area.
constexpr int kStartArea = 5;
constexpr int kFirstGoal = 199;
constexpr int kLastGoal = 218;
// The team TYPE whose objectives are made of TASKS; CheckTeam reads them differently from other
// teams' objectives.
constexpr int kTrainingTeam = 14;
constexpr int kMaxTargets = 19;
constexpr int kMaxRoutePoints = 6;
constexpr int kMaxGoalId = 65535;
constexpr int kMaxEta = 32767;
// Distance a start point keeps from walls, pillars and crates, in level units.
constexpr float kStandMargin = 1.5f;
// Half the side of the box in which the AI looks for the nav node of a start point.
constexpr int kNodeReach = 2;

// Accepts an optional sign followed by digits alone: "-12" passes; "", "-", "3.0" and " 3" do not.
// Callers test this before atoi, which would quietly read "12x" as 12 and "abc" as 0.
bool IsInteger(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Holds the state of one pass over one mission. Counters and id maps only grow and are not reset,
// so each mission needs its own Checker. Mission and world are kept by reference and must outlive
// it.
class Checker {
public:
    Checker(const IniSource& mission, const MissionWorld& world)
        : mission_(mission), world_(world) {
        // Target ids of the level's objects are known from the start; CheckNpc adds those of the
        // NPCs later. Id 0 means no target and is left out.
        for (const RoomPlan& room : world_.level->rooms) {
            for (const ObjectPlan& object : room.objects) {
                if (object.targetId != 0) {
                    targets_.insert(object.targetId);
                }
            }
        }
    }

    // The order matters: the checks after the team loop rely on what CheckTeam and CheckNpc
    // collected for all teams.
    void Run() {
        mission_.CheckEverySectionReachable();
        const IniSection& current = Section("CurrentMission", nullptr);
        const std::string missionName = Text(current, "THISMISSION");
        if (missionName.empty()) {
            Fail(current.line, "[CurrentMission] names no THISMISSION");
        }
        // Not null, since its value was found non-empty above. It is passed on so that a missing
        // section is reported at the line naming it.
        const IniKey* missionKey = current.Find("THISMISSION");
        const IniSection& missionSection = Section(missionName, missionKey);
        for (const std::string& location : List(current, "LOCATIONS", true)) {
            CheckLocation(Section(location, current.Find("LOCATIONS")));
        }
        const std::vector<std::string> teams = List(current, "TEAMS", true);
        if (teams.empty()) {
            Fail(current.line, "[CurrentMission] lists no TEAMS");
        }
        int lastType = 0;
        for (const std::string& teamKey : teams) {
            // Team names go through one more step than other lists: TEAMS=A with A=Alpha in the
            // mission's section leads to [Alpha].
            const IniKey* key = missionSection.Find(teamKey);
            if (key == nullptr || key->value.empty()) {
                Fail(missionSection.line,
                     "[" + missionSection.name + "] gives no section for team '" + teamKey + "'");
            }
            lastType = CheckTeam(Section(key->value, key));
        }
        // Each round overwrites lastType, so TYPE 0 is refused only for the team listed last;
        // earlier teams may have it.
        if (lastType == 0) {
            Fail(current.Find("TEAMS")->line,
                 "the last team '" + teams.back() +
                     "' has TYPE 0, which leaves the mission without goals; give it a TYPE");
        }
        // CheckNpc counts these over all teams, so both a mission without a player and one with
        // two end here.
        if (players_ != 1) {
            Fail(current.line, "the mission has " + std::to_string(players_) +
                                   " characters with CONTROL=0; exactly one is the player's");
        }
        CheckFirstCreated();
        // Compared only now because an objective may name an NPC of a team that is read after it.
        // The map is ordered by id, so the lowest unknown id is reported first.
        for (const auto& [id, line] : wantedTargets_) {
            if (targets_.count(id) == 0) {
                Fail(line, "target id " + std::to_string(id) +
                               " is neither an object of the level nor an NPC's TARGETID");
            }
        }
    }

private:
    // Never returns, which is why callers use a pointer or value right after the test that rejects
    // it, without an else.
    [[noreturn]] void Fail(int line, const std::string& what) const { mission_.Fail(line, what); }

    const IniSection& Section(const std::string& name, const IniKey* namedBy) const {
        const IniSection* section = mission_.Lookup(name);
        if (section == nullptr) {
            Fail(namedBy != nullptr ? namedBy->line : 1, "no section [" + name + "]");
        }
        return *section;
    }

    // A missing key and an empty value give the same result, the empty string.
    static std::string Text(const IniSection& section, const char* key) {
        const IniKey* found = section.Find(key);
        return found != nullptr ? found->value : std::string();
    }

    // Guarantees only that the key exists. Its value may still be empty, which Integer refuses and
    // other callers have to test by their own lookup.
    const IniKey& Required(const IniSection& section, const char* key) const {
        const IniKey* found = section.Find(key);
        if (found == nullptr) {
            Fail(section.line, "[" + section.name + "] has no " + key);
        }
        return *found;
    }

    int Integer(const IniKey& key) const {
        if (!IsInteger(key.value)) {
            Fail(key.line, key.name + " is not a whole number: '" + key.value + "'");
        }
        return std::atoi(key.value.c_str());
    }

    // Only a missing key gives nullopt; a key that is present but malformed, even empty, is an
    // error as in Integer.
    std::optional<int> OptionalInteger(const IniSection& section, const char* key) const {
        const IniKey* found = section.Find(key);
        if (found == nullptr) {
            return std::nullopt;
        }
        return Integer(*found);
    }

    // Both bounds are allowed values: with 0 and 255, 255 passes and 256 fails.
    int InRange(const IniKey& key, int low, int high) const {
        const int value = Integer(key);
        if (value < low || value > high) {
            Fail(key.line, key.name + " " + std::to_string(value) + " lies outside " +
                               std::to_string(low) + ".." + std::to_string(high));
        }
        return value;
    }

    // The tokens of a list: the AI splits at every ',' and keeps blanks, so a blank beside a
    // comma makes a name that no section has, and an empty token names nothing.
    std::vector<std::string> List(const IniSection& section, const char* key, bool optional) const {
        const IniKey* found = section.Find(key);
        // A key without a value counts as missing, so an optional list comes back empty instead of
        // failing on an empty entry.
        if (found == nullptr || found->value.empty()) {
            if (!optional) {
                Fail(section.line, "[" + section.name + "] has no " + key);
            }
            return {};
        }
        std::vector<std::string> tokens;
        std::size_t start = 0;
        // Leaves after the token that has no comma behind it. For "A,B," the third round starts at
        // the end of the text, where substr still yields an empty token, so a trailing comma is
        // reported.
        while (true) {
            const std::size_t comma = found->value.find(',', start);
            const std::string token = found->value.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start);
            // Has to come before the blank test, because front() and back() need a non-empty
            // token.
            if (token.empty()) {
                Fail(found->line, std::string(key) + " has an empty entry");
            }
            if (token.front() == ' ' || token.back() == ' ' || token.front() == '\t' ||
                token.back() == '\t') {
                Fail(found->line, std::string(key) + " has a blank beside the entry '" + token +
                                      "'; list entries are separated by ',' alone");
            }
            tokens.push_back(token);
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        return tokens;
    }

    // A missing key gives an empty vector. Callers that demand a fixed count therefore decide
    // themselves whether empty is acceptable.
    std::vector<int> Numbers(const IniSection& section, const char* key) const {
        std::vector<int> numbers;
        for (const std::string& token : List(section, key, true)) {
            if (!IsInteger(token)) {
                // The key exists here, since a token came out of it.
                Fail(section.Find(key)->line,
                     std::string(key) + " holds '" + token + "', not a whole number");
            }
            numbers.push_back(std::atoi(token.c_str()));
        }
        return numbers;
    }

    // Room ids count from 1 in the order of the level's rooms: id 1 is rooms[0], and 0 is refused.
    // The key only supplies the line for the error.
    const RoomPlan& Room(const IniKey& key, int id) const {
        const auto& rooms = world_.level->rooms;
        if (id < 1 || id > static_cast<int>(rooms.size())) {
            Fail(key.line, "room " + std::to_string(id) + " is not a room of level " +
                               world_.level->base + " (1.." + std::to_string(rooms.size()) + ")");
        }
        return rooms[static_cast<std::size_t>(id - 1)];
    }

    // ROOM is required and must exist in the level. LOCATION and AREA may be left out, but when
    // given they need 3 and 6 whole numbers; the coordinates themselves are not compared with the
    // room.
    void CheckLocation(const IniSection& location) const {
        const IniKey& room = Required(location, "ROOM");
        Room(room, Integer(room));
        const std::vector<int> point = Numbers(location, "LOCATION");
        if (!point.empty() && point.size() != 3) {
            Fail(location.Find("LOCATION")->line, "LOCATION is x,y,z");
        }
        const std::vector<int> area = Numbers(location, "AREA");
        if (!area.empty() && area.size() != 6) {
            Fail(location.Find("AREA")->line, "AREA is x1,y1,z1,x2,y2,z2");
        }
    }

    // Returns the team's TYPE, which Run needs for the team listed last.
    int CheckTeam(const IniSection& team) {
        const int type = Integer(Required(team, "TYPE"));
        const int teamId = Integer(Required(team, "TEAMID"));
        // A training objective needs just its OBJECTIVEID here; the rooms and targets are checked
        // on its tasks. STARTAREAS and ENTERAREAS are read only for other teams.
        if (type == kTrainingTeam) {
            for (const std::string& name : List(team, "MISSIONOBJECTIVES", true)) {
                const IniSection& objective = Section(name, team.Find("MISSIONOBJECTIVES"));
                CheckObjectiveId(objective);
                for (const std::string& task : List(objective, "TASKS", true)) {
                    CheckTrainingTask(Section(task, objective.Find("TASKS")));
                }
            }
        } else {
            for (const char* list : {"MISSIONOBJECTIVES", "STARTAREAS", "ENTERAREAS"}) {
                for (const std::string& name : List(team, list, true)) {
                    CheckObjective(Section(name, team.Find(list)));
                }
            }
        }
        // Keep this order of lists: it is the order of creation, and CheckNpc takes the first
        // undelayed NPC it sees as the first one created.
        for (const char* list : {"STARTNPCS", "REINFORCEMENTS"}) {
            for (const std::string& name : List(team, list, true)) {
                CheckNpc(Section(name, team.Find(list)), teamId);
            }
        }
        return type;
    }

    // Ids are unique across the whole mission: objectives, start areas, enter areas and training
    // tasks of all teams share one map. A section listed twice therefore fails too, against its
    // own line.
    void CheckObjectiveId(const IniSection& objective) {
        const IniKey& id = Required(objective, "OBJECTIVEID");
        const int value = InRange(id, 0, 255);
        // emplace leaves an existing entry untouched and returns it, so at->second is the line of
        // the earlier use.
        const auto [at, added] = objectiveIds_.emplace(value, id.line);
        if (!added) {
            Fail(id.line, "OBJECTIVEID " + std::to_string(value) + " is already used on line " +
                              std::to_string(at->second));
        }
    }

    void CheckGoalId(const IniSection& section) const {
        if (const IniKey* goal = section.Find("GOALID")) {
            InRange(*goal, 0, kMaxGoalId);
        }
    }

    // Only records the wanted ids with their line; whether they exist is settled at the end of
    // Run.
    void WantTargets(const IniSection& section) {
        const std::optional<int> count = OptionalInteger(section, "TARGETS");
        // Without a count, or with 0, TARGETIDS is not looked at.
        if (!count || *count == 0) {
            return;
        }
        const IniKey& key = *section.Find("TARGETS");
        InRange(key, 0, kMaxTargets);
        const std::vector<int> ids = Numbers(section, "TARGETIDS");
        // The count and the list must agree: TARGETS=2 goes with TARGETIDS=7,9, while a missing
        // list counts as 0 ids.
        if (static_cast<int>(ids.size()) != *count) {
            Fail(key.line, "TARGETS " + std::to_string(*count) + " but TARGETIDS lists " +
                               std::to_string(ids.size()));
        }
        for (int id : ids) {
            wantedTargets_.emplace(id, section.Find("TARGETIDS")->line);
        }
    }

    // Also used for the sections in STARTAREAS and ENTERAREAS, so these need an OBJECTIVEID and a
    // TYPE as well.
    void CheckObjective(const IniSection& objective) {
        CheckObjectiveId(objective);
        const IniKey& typeKey = Required(objective, "TYPE");
        const int type = Integer(typeKey);
        // Allows 5 and 199 to 218, both ends included.
        if (type != kStartArea && (type < kFirstGoal || type > kLastGoal)) {
            Fail(typeKey.line, "TYPE " + std::to_string(type) + " is no goal kind (" +
                                   std::to_string(kFirstGoal) + ".." + std::to_string(kLastGoal) +
                                   ") nor a start area (5)");
        }
        CheckGoalId(objective);
        const std::vector<int> rooms = Numbers(objective, "ROOM");
        if (rooms.size() > 8) {
            Fail(objective.Find("ROOM")->line, "ROOM lists at most 8 rooms");
        }
        // Every listed room must exist in the level; an empty list passes.
        for (int room : rooms) {
            Room(*objective.Find("ROOM"), room);
        }
        const std::vector<int> area = Numbers(objective, "AREA");
        if (!area.empty() && area.size() != 6) {
            Fail(objective.Find("AREA")->line, "AREA is x1,y1,z1,x2,y2,z2");
        }
        const int newTeam = OptionalInteger(objective, "NEWTEAM").value_or(0);
        const int newSquad = OptionalInteger(objective, "NEWSQUAD").value_or(0);
        // Targets and route are skipped only when both keys are non-zero. NEWTEAM=2 without
        // NEWSQUAD still has them checked.
        if (newTeam == 0 || newSquad == 0) {
            WantTargets(objective);
            if (const IniKey* points = objective.Find("PATROLPTS")) {
                const int k = InRange(*points, 0, kMaxRoutePoints);
                const std::vector<int> route = Numbers(objective, "ROUTE");
                // Three numbers a point: PATROLPTS=2 needs six in ROUTE, and PATROLPTS=0 needs an
                // empty or missing ROUTE.
                if (static_cast<int>(route.size()) != 3 * k) {
                    Fail(points->line, "PATROLPTS " + std::to_string(k) +
                                           " needs ROUTE with x,y,z of each point");
                }
            }
        }
    }

    // Unlike an objective, a task needs no TYPE, and its ROOM is a single number rather than a
    // list.
    void CheckTrainingTask(const IniSection& task) {
        CheckObjectiveId(task);
        if (const IniKey* room = task.Find("ROOM")) {
            Room(*room, Integer(*room));
        }
        WantTargets(task);
    }

    // Checks one character and records what the mission-wide rules need: the player, the first one
    // created and the target ids. teamId is that of the team whose list names this NPC.
    void CheckNpc(const IniSection& npc, int teamId) {
        // 0 is the player's character, 1 an AI-controlled one.
        const int control = InRange(Required(npc, "CONTROL"), 0, 1);
        const IniKey& npcTeam = Required(npc, "TEAMID");
        if (Integer(npcTeam) != teamId) {
            Fail(npcTeam.line,
                 "TEAMID " + npcTeam.value + " differs from its team's " + std::to_string(teamId));
        }
        if (control == 0) {
            ++players_;
            player_ = &npc;
        }
        CheckGoalId(npc);
        int delay = 0;
        if (const IniKey* eta = npc.Find("ETA")) {
            delay = InRange(*eta, 0, kMaxEta);
        }
        // Keeps the first NPC without a delay, the player's own included. One listed earlier with
        // ETA=30 is passed over, while a missing ETA counts as 0.
        if (delay == 0 && firstCreated_ == nullptr) {
            firstCreated_ = &npc;
        }
        const IniKey& callSign = Required(npc, "CALLSIGN");
        if (!InRoster(callSign.value)) {
            Fail(callSign.line, "call sign '" + callSign.value + "' has no roster section");
        }
        const IniKey& object = Required(npc, "ZELOBJECT");
        std::string type;
        // The fallback "Unknown" marks a key that was not found, so an entry with that very value
        // is refused as well.
        world_.objects->GetString("Objects", object.value, type, "Unknown");
        if (type == "Unknown") {
            Fail(object.line, "ZELOBJECT '" + object.value + "' is not a key of Objects.ini");
        }
        // A missing TARGETID and 0 both mean that the NPC is no target.
        if (const std::optional<int> target = OptionalInteger(npc, "TARGETID"); target && *target) {
            const auto [at, added] = npcTargets_.emplace(*target, npc.Find("TARGETID")->line);
            // The id must differ from those of other NPCs and of the level's objects; otherwise a
            // mission naming it could mean either.
            if (!added || ObjectTarget(*target)) {
                Fail(npc.Find("TARGETID")->line,
                     "TARGETID " + std::to_string(*target) + " is already taken");
            }
            // From here on objectives of any team may name this NPC, whether they were read before
            // or after it.
            targets_.insert(*target);
        }
        const IniKey& roomKey = Required(npc, "ROOM");
        const RoomPlan& room = Room(roomKey, Integer(roomKey));
        const std::vector<int> point = Numbers(npc, "LOCATION");
        // A missing LOCATION also ends here, hence the section's line in the error. Below this the
        // key is known to exist.
        if (point.size() != 3) {
            Fail(npc.line, "[" + npc.name + "] needs LOCATION x,y,z");
        }
        const int line = npc.Find("LOCATION")->line;
        // Tested apart from the wider box below, which contains the origin too, so that exact
        // zeros get their own message.
        if (point[0] == 0 && point[1] == 0 && point[2] == 0) {
            // The AI reads the origin as "no start place" and never creates the NPC.
            Fail(line, "the start point 0,0,0 means no start place to the AI; move it a little");
        }
        // All three axes must be near for a refusal: 2,-2,0 fails, while 3,0,0 passes because one
        // axis lies beyond the reach.
        if (std::abs(point[0]) <= kNodeReach && std::abs(point[1]) <= kNodeReach &&
            std::abs(point[2]) <= kNodeReach) {
            // The AI moves a start point onto the nav node nearest to it within 2.5 units, and
            // the room's net has one at the origin wherever its floor is there.
            Fail(line, "the start point " + npc.Find("LOCATION")->value +
                           " lands on the nav node at 0,0,0, which the AI reads as no start "
                           "place; move it at least 3 units away from the origin");
        }
        const float x = static_cast<float>(point[0]);
        const float y = static_cast<float>(point[1]);
        // The room shrinks by the margin on each side: between x 10 and 20 a point may stand from
        // 11.5 to 18.5, so whole coordinates run from 12 to 18.
        if (x < room.min.x + kStandMargin || x > room.max.x - kStandMargin ||
            y < room.min.y + kStandMargin || y > room.max.y - kStandMargin) {
            Fail(line, "the start point lies outside room '" + room.name + "' or at its walls");
        }
        // Blocks grow by the margin instead. A crate from x 4 to 6 refuses whole x from 3 to 7,
        // but only if y falls in its widened span too.
        for (const BlockPlan& block : room.blocks) {
            if (x > block.x0 - kStandMargin && x < block.x1 + kStandMargin &&
                y > block.y0 - kStandMargin && y < block.y1 + kStandMargin) {
                Fail(line, "the start point lies in a pillar or crate of room '" + room.name + "'");
            }
        }
        // Compared exactly, without tolerance: z 4 fits a floor at 4.0 but not one at 4.5.
        if (static_cast<float>(point[2]) != room.min.z) {
            Fail(line, "the start point is not on the floor of room '" + room.name + "' (z " +
                           std::to_string(static_cast<int>(room.min.z)) + ")");
        }
    }

    // The AI asks the game for its NPCs in the order of the file (teams in TEAMS order, within a
    // team STARTNPCS before REINFORCEMENTS, delayed ones later), and the game gives the first
    // character it is asked for the id by which voice orders name the player's own men ("men",
    // "squad", ...). That character must be one of them: an AI-controlled NPC of the player's
    // team and squad.
    void CheckFirstCreated() const {
        // With every NPC delayed there is no first one to judge.
        if (firstCreated_ == nullptr || player_ == nullptr) {
            return;
        }
        const IniSection& first = *firstCreated_;
        // Asking for CONTROL 1 also refuses the player's own character as the first one.
        if (Text(first, "CONTROL") == "1" && Text(first, "TEAMID") == Text(*player_, "TEAMID") &&
            SquadOf(first) == SquadOf(*player_)) {
            return;
        }
        Fail(first.line, "[" + first.name +
                             "] is the first NPC the mission creates, but not an AI-controlled "
                             "squad mate of the player's character [" +
                             player_->name +
                             "]: voice orders to the player's own men reach the first one "
                             "created; list a squad mate of the player first");
    }

    // A missing or empty SQUADID equals 0, so an NPC without the key and one with SQUADID=0 are
    // squad mates.
    static std::string SquadOf(const IniSection& npc) {
        const std::string squad = Text(npc, "SQUADID");
        return squad.empty() ? "0" : squad;
    }

    // Searches the level's objects only, not targets_, which also holds NPC ids. Call it with a
    // non-zero id, as 0 would match objects that have no target.
    bool ObjectTarget(int id) const {
        for (const RoomPlan& room : world_.level->rooms) {
            for (const ObjectPlan& object : room.objects) {
                if (object.targetId == id) {
                    return true;
                }
            }
        }
        return false;
    }

    // A call sign counts as known when at least one roster gives it a non-zero Accuracy; a section
    // with Accuracy 0 or without that key does not count.
    bool InRoster(const std::string& name) const {
        for (const fwini* roster : world_.rosters) {
            if (roster->GetInt(name, "Accuracy", 0) != 0) {
                return true;
            }
        }
        return false;
    }

    const IniSource& mission_;
    const MissionWorld& world_;
    std::map<int, int> objectiveIds_;  // id -> line
    std::map<int, int> npcTargets_;    // id -> line
    // A multimap, so that an id wanted by several objectives keeps a line for each mention.
    std::multimap<int, int> wantedTargets_;
    // Ids that exist: filled from the level's objects in the constructor and from NPCs in
    // CheckNpc.
    std::set<int> targets_;
    int players_ = 0;
    // Both pointers refer to sections owned elsewhere, obtained through mission_, and stay null
    // until CheckNpc meets a fitting NPC.
    const IniSection* player_ = nullptr;
    const IniSection* firstCreated_ = nullptr;
};

}  // namespace

// Returns normally only when no rule was broken. A new Checker for each call keeps ids of one
// mission from clashing with those of the next.
void MissionChecker::Check(const IniSource& mission, const MissionWorld& world) {
    Checker checker(mission, world);
    checker.Run();
}
