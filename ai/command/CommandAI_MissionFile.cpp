// The readers of the mission AI file: named locations, teams with their objectives, routes and
// training records, and one NPC record per NPC section.
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/command/TempNavNode.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/MissionLocationList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/TokenSplitter.h"
#include "ai/frame/ZelAI.h"
#include "core/BBox.h"
#include "core/ZelError.h"
#include "core/fwini.h"

namespace {

// The kind in m_ucKind decides how the numbered words of a MissionData record are to be read: word
// 11, for example, is a room in an objective record but an action argument in a training task. A
// training goal is stored under the objective kind too.
constexpr uint8_t kObjectiveRecord = 4;
constexpr uint8_t kRouteRecord = 7;
constexpr uint8_t kTrainingTaskRecord = 8;
// Target ids are written from word 1 upward, so 19 of them end at word 19, the highest word these
// readers fill.
constexpr int kMaxTargets = 19;
// A point takes three words, so six points take words 1 to 18 and stop short of word 19, where a
// route keeps its objective id.
constexpr int kMaxRoutePoints = 6;
constexpr int kMaxGoalId = 65535;

// A missing key yields the empty default passed here, so callers test empty() to learn whether a
// key was given.
std::string Text(const fwini& reader, const std::string& section, const std::string& key) {
    std::string value;
    reader.GetString(section, key, value, std::string());
    return value;
}

std::list<std::string> Tokens(const fwini& reader, const std::string& section,
                              const std::string& key) {
    std::list<std::string> tokens;
    TokenSplitter::Split(Text(reader, section, key), tokens);
    return tokens;
}

// Reads three numbers starting at first without a bounds check, so the caller must have asked
// ReadNumbers for at least first + 3 of them.
Vertex3 PointOf(const std::vector<int32_t>& numbers, size_t first) {
    return Vertex3(static_cast<float>(numbers[first]), static_cast<float>(numbers[first + 1]),
                   static_cast<float>(numbers[first + 2]));
}

}  // namespace

// Callers index the result up to count without looking at its size, even for a key that is absent.
// They therefore depend on ToInts supplying count numbers however short the text is.
std::vector<int32_t> CommandAI::ReadNumbers(const fwini& reader, const std::string& section,
                                            const std::string& key, size_t count) const {
    std::list<std::string> tokens = Tokens(reader, section, key);
    std::vector<int> numbers = TokenSplitter::ToInts(tokens, static_cast<int>(count));
    return std::vector<int32_t>(numbers.begin(), numbers.end());
}

// Each token of the list names a section that becomes one location. LOCATION and AREA are both
// optional, and a location without one of them keeps the value its constructor gave that member.
void CommandAI::InitMissionLocations(const fwini& reader, const std::string& locations) {
    COMMAND_TRACE("InitMissionLocations", "%s \n", locations.c_str());
    std::list<std::string> tokens;
    TokenSplitter::Split(locations, tokens);
    for (const std::string& section : tokens) {
        auto location = std::make_unique<MissionLocation>();
        location->m_strName = Text(reader, section, "NAME");
        location->m_lRoom = reader.GetInt(section, "ROOM", 0);
        // The text is tested before the numbers are read because the numbers alone would not tell
        // an absent key from a real position at the origin.
        if (!Text(reader, section, "LOCATION").empty()) {
            location->m_vxPosition = PointOf(ReadNumbers(reader, section, "LOCATION", 3), 0);
            COMMAND_TRACE("InitMissionLocations", "%s at %f,%f,%f \n", location->m_strName.c_str(),
                          static_cast<double>(location->m_vxPosition.x),
                          static_cast<double>(location->m_vxPosition.y),
                          static_cast<double>(location->m_vxPosition.z));
        }
        if (!Text(reader, section, "AREA").empty()) {
            const std::vector<int32_t> area = ReadNumbers(reader, section, "AREA", 6);
            // The first three numbers are one corner and the last three the other: 0, 0, 0, 10, 4,
            // 10 gives the corners (0, 0, 0) and (10, 4, 10).
            location->m_bbArea = BBox(PointOf(area, 0), PointOf(area, 3));
            COMMAND_TRACE("InitMissionLocations", "%s area %d,%d,%d to %d,%d,%d \n",
                          location->m_strName.c_str(), area[0], area[1], area[2], area[3], area[4],
                          area[5]);
        }
        // The list takes ownership here, so the traces that read the location have to come before
        // this line.
        m_pAI->GetMissionLocations().Add(std::move(location));
    }
}

// Reads the team whose section name is stored under teamKey in the mission section. It returns the
// team's TYPE, and 0 both for a team that is not set and for one without a TYPE. nextId is passed
// by reference so that NPC ids run on from one team to the next.
int32_t CommandAI::CreateTeam(const std::string& mission, const std::string& teamKey,
                              const fwini& reader, int32_t& nextId) {
    const std::string team = Text(reader, mission, teamKey);
    if (team.empty()) {
        return 0;
    }
    const int32_t type = reader.GetInt(team, "TYPE", 0);
    COMMAND_TRACE("CreateTeam", "%s=%s TYPE=%d \n", teamKey.c_str(), team.c_str(), type);
    // A team of type 14 has its goals and tasks built in the goal manager while the file is read.
    // For other types the objectives are only stored as mission data records.
    if (type == 14) {
        CreateTrainingGoals(team, reader);
    } else {
        CreateMissionObjectives(reader, team);
    }
    InitMissionPlayer(team, teamKey, nextId, reader);
    return type;
}

// The three lists produce records of the same form, and the key is not stored in them, so a record
// does not tell which list it came from.
void CommandAI::CreateMissionObjectives(const fwini& reader, const std::string& team) {
    const int32_t teamId = reader.GetInt(team, "TEAMID", 0);
    for (const char* key : {"MISSIONOBJECTIVES", "STARTAREAS", "ENTERAREAS"}) {
        CreateMissionDataObjects(team, teamId, key, reader);
    }
}

void CommandAI::CreateMissionDataObjects(const std::string& team, int32_t teamId,
                                         const std::string& key, const fwini& reader) {
    const std::string list = Text(reader, team, key);
    COMMAND_TRACE("CreateMissionDataObjects", "%s %s=%s \n", team.c_str(), key.c_str(),
                  list.c_str());
    std::list<std::string> tokens;
    TokenSplitter::Split(list, tokens);
    for (const std::string& section : tokens) {
        CreateMissionDataObject(teamId, section, reader);
    }
}

// Fills one objective record: word 0 the type, 1 to 6 the area, 8 to 15 the rooms, 16 the link, 17
// the priority, 18 the first room and 19 the goal id. A new team and squad or a list of targets is
// then written from word 1 over the area, so the order of these steps matters. Nothing joins the
// mission data until the whole section has passed its checks, so a throw leaves no partial
// objective behind.
void CommandAI::CreateMissionDataObject(int32_t teamId, const std::string& section,
                                        const fwini& reader) {
    auto record = std::make_unique<MissionData>();
    record->m_ucKind = kObjectiveRecord;
    record->m_ucTeamID = static_cast<uint8_t>(teamId);
    const int32_t type = reader.GetInt(section, "TYPE", 0);
    // Only the low byte of TYPE is kept, so 270 would be stored as 14.
    record->SetWord(0, type & 0xff);
    record->m_ucObjectiveID = static_cast<uint8_t>(reader.GetInt(section, "OBJECTIVEID", 0));
    const bool hasRooms = !Text(reader, section, "ROOM").empty();
    const std::vector<int32_t> rooms = ReadNumbers(reader, section, "ROOM", 8);
    for (int i = 0; i < 8; ++i) {
        record->SetWord(8 + i, rooms[static_cast<size_t>(i)]);
    }
    // Word 18 repeats the first of the eight rooms for readers that need just one, and is 0 when
    // the section has no ROOM key.
    record->SetWord(18, hasRooms ? rooms[0] : 0);
    record->SetWord(17, reader.GetInt(section, "PRIORITY", 0));
    record->SetWord(16, reader.GetInt(section, "LINKEDTO", 0));
    const int32_t goalId = reader.GetInt(section, "GOALID", 0);
    // The range is checked on the full 32-bit number before it is stored, and the error names the
    // file being read and the section so that the mission's author can find the entry.
    if (goalId < 0 || goalId > kMaxGoalId) {
        throw ZelError(m_strReading + ": [" + section + "] GOALID " + std::to_string(goalId) +
                       " is outside 0 to 65535");
    }
    record->SetWord(19, goalId);
    const std::vector<int32_t> area = ReadNumbers(reader, section, "AREA", 6);
    for (int i = 0; i < 6; ++i) {
        record->SetWord(1 + i, area[static_cast<size_t>(i)]);
    }
    const int32_t newTeam = reader.GetInt(section, "NEWTEAM", 0);
    const int32_t newSquad = reader.GetInt(section, "NEWSQUAD", 0);
    int32_t points = 0;
    // Both numbers must be nonzero for the section to count as a transfer. Then TARGETS and
    // PATROLPTS are not read at all, and points stays 0, so no route is made.
    if (newTeam != 0 && newSquad != 0) {
        record->SetWord(1, newTeam);
        record->SetWord(2, newSquad);
    } else {
        const int32_t targets = reader.GetInt(section, "TARGETS", 0);
        if (targets < 0 || targets > kMaxTargets) {
            throw ZelError(m_strReading + ": [" + section + "] TARGETS " + std::to_string(targets) +
                           " is outside 0 to 19");
        }
        if (targets != 0) {
            const std::vector<int32_t> ids =
                ReadNumbers(reader, section, "TARGETIDS", static_cast<size_t>(targets));
            // The ids replace the area numbers from word 1 on. With three targets, words 1 to 3
            // hold ids and words 4 to 6 still hold the end of AREA.
            for (int i = 0; i < targets; ++i) {
                record->SetWord(1 + i, ids[static_cast<size_t>(i)]);
            }
        }
        points = reader.GetInt(section, "PATROLPTS", 0);
        if (points < 0 || points > kMaxRoutePoints) {
            throw ZelError(m_strReading + ": [" + section + "] PATROLPTS " +
                           std::to_string(points) + " is outside 0 to 6");
        }
    }
    // The route gets a record of its own because the objective already uses the words from 1
    // upward for its area or targets.
    std::unique_ptr<MissionData> route;
    if (points != 0) {
        route = std::make_unique<MissionData>();
        route->m_ucKind = kRouteRecord;
        route->m_ucObjectiveID = record->m_ucObjectiveID;
        route->m_ucTeamID = record->m_ucTeamID;
        route->SetWord(0, record->GetWord(0));
        // In a route, word 19 holds the objective id and not the goal id as in the objective
        // record. Code that looks up records by word 19 must check the kind first.
        route->SetWord(19, record->m_ucObjectiveID);
        route->SetWord(18, record->GetWord(18));
        const std::vector<int32_t> numbers =
            ReadNumbers(reader, section, "ROUTE", static_cast<size_t>(3 * points));
        // Point n, counted from 0, starts at word 1 + 3n, so two points fill words 1 to 6.
        for (int j = 0; j < 3 * points; ++j) {
            route->SetWord(1 + j, numbers[static_cast<size_t>(j)]);
        }
    }
    MissionDataList& list = m_pAI->GetMissionData();
    // The objective goes into the list ahead of its route. The route has copied what it needs from
    // the record by now, since record is empty after the move.
    list.Add(std::move(record));
    if (route) {
        list.Add(std::move(route));
    }
}

// Only MISSIONOBJECTIVES is read for a training team; STARTAREAS and ENTERAREAS play no part here.
void CommandAI::CreateTrainingGoals(const std::string& team, const fwini& reader) {
    const int32_t teamId = reader.GetInt(team, "TEAMID", 0);
    for (const std::string& section : Tokens(reader, team, "MISSIONOBJECTIVES")) {
        CreateTrainingGoal(teamId, section, reader);
    }
}

// Works in a fixed order: store the goal record, create the goal from it, store a record for each
// task, then have the goal manager create the tasks.
void CommandAI::CreateTrainingGoal(int32_t teamId, const std::string& section,
                                   const fwini& reader) {
    auto record = std::make_unique<MissionData>();
    record->m_ucKind = kObjectiveRecord;
    record->m_ucTeamID = static_cast<uint8_t>(teamId);
    record->m_ucObjectiveID = static_cast<uint8_t>(reader.GetInt(section, "OBJECTIVEID", 0));
    record->SetWord(0, reader.GetInt(section, "TYPE", 0));
    const int32_t goalId = reader.GetInt(section, "GOALID", 0);
    if (goalId < 0 || goalId > kMaxGoalId) {
        throw ZelError(m_strReading + ": [" + section + "] GOALID " + std::to_string(goalId) +
                       " is outside 0 to 65535");
    }
    record->SetWord(19, goalId);
    record->SetWord(16, reader.GetInt(section, "LINKEDTO", 0));
    // Moving the unique_ptr changes the owner but not the address of the record, so this reference
    // can be used after the move as long as the list keeps the record.
    const MissionData& made = *record;
    m_pAI->GetMissionData().Add(std::move(record));
    COMMAND_TRACE("CreateTrainingGoal", "for team %d objective id %d goal type %d id %d \n", teamId,
                  made.m_ucObjectiveID, made.GetWord(0), goalId);
    {
        // The NPC map's lock guards the goal manager. It is held just for this call and taken
        // again for CreateTasks, so the task sections are read from the file without it.
        std::lock_guard lock(m_pAI->GetNPCMap());
        m_goalMgr.CreateTrainingGoal(made);
    }
    for (const std::string& task : Tokens(reader, section, "TASKS")) {
        CreateTrainingGoalTask(teamId, goalId, task, reader);
    }
    std::lock_guard lock(m_pAI->GetNPCMap());
    // CreateTasks is given nothing but the goal id, so it has to run after the loop has put the
    // goal's task records into the mission data.
    m_goalMgr.CreateTasks(goalId);
}

// Fills one task record: word 0 the action, 1 to 6 the area or, from word 1, the target ids, 10
// the notify value, 11 the action's argument, 12 the trigger, 13 the completion, 14 the count, 15
// the HPC value, 16 the link, 18 the room. Word 19 carries the goal id that ties the task to its
// goal.
void CommandAI::CreateTrainingGoalTask(int32_t teamId, int32_t goalId, const std::string& section,
                                       const fwini& reader) {
    ZelAI& ai = *m_pAI;
    auto record = std::make_unique<MissionData>();
    record->m_ucKind = kTrainingTaskRecord;
    record->m_ucTeamID = static_cast<uint8_t>(teamId);
    record->m_ucObjectiveID = static_cast<uint8_t>(reader.GetInt(section, "OBJECTIVEID", 0));
    record->SetWord(19, goalId);
    record->SetWord(15, reader.GetInt(section, "HPC", 0));
    record->SetWord(10, reader.GetInt(section, "NOTIFY", 0));
    const std::string action = Text(reader, section, "ACTION");
    const int32_t actionId = action.empty() ? 0 : ai.TaskNames().GetId(action);
    record->SetWord(0, actionId);
    // Word 11 is set for an order task alone, and its meaning depends on the section: the id of a
    // response when MESSAGE is given, otherwise the task id named by ACTIONPARAM. When both keys
    // are present, MESSAGE wins and ACTIONPARAM is not read.
    if (actionId == NPC_TASK_ORDER) {
        const std::string message = Text(reader, section, "MESSAGE");
        if (!message.empty()) {
            const int32_t response = ai.AddResponse(message);
            record->SetWord(11, response);
            // The sound is attached to the response id, so SOUNDFILE has an effect only together
            // with MESSAGE.
            const std::string sound = Text(reader, section, "SOUNDFILE");
            if (!sound.empty()) {
                ai.AddSoundResponse(response, sound);
            }
        } else {
            const std::string param = Text(reader, section, "ACTIONPARAM");
            if (!param.empty()) {
                record->SetWord(11, ai.TaskNames().GetId(param));
            }
        }
    }
    record->SetWord(12, reader.GetInt(section, "TASKTRIGGER", 0));
    const std::string completion = Text(reader, section, "COMPLETION");
    if (!completion.empty()) {
        int32_t kind = ai.CommandNames().GetId(completion);
        // The completion may name a command or a message. Commands are looked up first, so a name
        // found in both tables means the command.
        if (kind == 0) {
            kind = ai.MessageNames().GetId(completion);
        }
        record->SetWord(13, kind);
    }
    // COUNT defaults to 1 where the other numbers default to 0, so a task that leaves it out has
    // to be done once.
    record->SetWord(14, reader.GetInt(section, "COUNT", 1));
    record->SetWord(16, reader.GetInt(section, "LINKEDTO", 0));
    record->SetWord(18, reader.GetInt(section, "ROOM", 0));
    const std::vector<int32_t> area = ReadNumbers(reader, section, "AREA", 6);
    for (int i = 0; i < 6; ++i) {
        record->SetWord(1 + i, area[static_cast<size_t>(i)]);
    }
    const int32_t targets = reader.GetInt(section, "TARGETS", 0);
    if (targets < 0 || targets > kMaxTargets) {
        throw ZelError(m_strReading + ": [" + section + "] TARGETS " + std::to_string(targets) +
                       " is outside 0 to 19");
    }
    if (targets != 0) {
        const std::vector<int32_t> ids =
            ReadNumbers(reader, section, "TARGETIDS", static_cast<size_t>(targets));
        for (int i = 0; i < targets; ++i) {
            // As in an objective, target ids overwrite the area numbers from word 1 on.
            record->SetWord(1 + i, ids[static_cast<size_t>(i)]);
        }
    }
    ai.GetMissionData().Add(std::move(record));
}

void CommandAI::InitMissionPlayer(const std::string& team, const std::string& teamKey,
                                  int32_t& nextId, const fwini& reader) {
    const std::string start = Text(reader, team, "STARTNPCS");
    const std::string later = Text(reader, team, "REINFORCEMENTS");
    COMMAND_TRACE("InitMissionPlayer", "STARTNPCS=%s \n", start.c_str());
    COMMAND_TRACE("InitMissionPlayer", "REINFORCEMENTS=%s \n", later.c_str());
    std::list<std::string> tokens;
    TokenSplitter::Split(start, tokens);
    // The names go into the same list as the starting NPCs, so this call has to append. Starting
    // NPCs then receive the lower ids.
    TokenSplitter::Split(later, tokens);
    for (const std::string& section : tokens) {
        CreatePlayerFromToken(teamKey, nextId, section, reader);
        // The id advances even when no NPC was created, so it follows the position in the lists.
        // With nextId at 5, three sections get 5, 6 and 7, and the third is still 7 if the second
        // could not be placed.
        ++nextId;
    }
}

// Moves point onto the nav node found for it in the room. On failure it returns false and leaves
// point as it was.
bool CommandAI::SnapToNode(Vertex3& point, int32_t room) {
    TempNavNode node(*m_pAI, room);
    NavNode* found = node.Find(point, 5.0f, 5.0f);
    if (found == nullptr) {
        return false;
    }
    // The position is copied out by value while the temporary node still exists, so the caller
    // keeps no pointer into the search.
    point = found->GetPosition();
    return true;
}

// Builds one NPC from its section and hands it to the NPC map. A section without LOCATION skips
// the node search and puts the NPC at the origin, whereas a LOCATION that matches no node means no
// NPC is made.
void CommandAI::CreatePlayerFromToken(const std::string& teamKey, int32_t id,
                                      const std::string& section, const fwini& reader) {
    ZelAI& ai = *m_pAI;
    const int32_t room = reader.GetInt(section, "ROOM", 0);
    Vertex3 point(0.0f, 0.0f, 0.0f);
    if (!Text(reader, section, "LOCATION").empty()) {
        point = PointOf(ReadNumbers(reader, section, "LOCATION", 3), 0);
        const Vertex3 asked = point;
        if (!SnapToNode(point, room)) {
            COMMAND_TRACE("CreatePlayerFromToken", "unable to place %s at %f,%f,%f  from %s \n",
                          section.c_str(), static_cast<double>(asked.x),
                          static_cast<double>(asked.y), static_cast<double>(asked.z),
                          m_strReading.c_str());
            // A section with a nonzero CONTROL is dropped with just the trace; with CONTROL 0 the
            // failed placement is also reported as a setup fault.
            if (reader.GetInt(section, "CONTROL", 0) == 0) {
                ReportSetupFault(m_strReading + ": [" + section +
                                 "] LOCATION is on no nav node of room " + std::to_string(room));
            }
            return;
        }
    }
    auto npc = std::make_unique<NPCPlayer>();
    npc->m_iID = id;
    npc->m_strName = section;
    npc->m_strTeamName = teamKey;
    npc->m_strObjType = Text(reader, section, "ZELOBJECT");
    npc->m_ucControl = static_cast<uint8_t>(reader.GetInt(section, "CONTROL", 0));
    npc->m_iTargetID = reader.GetInt(section, "TARGETID", 0);
    const int32_t seed = reader.GetInt(section, "SEED", 0);
    // A seed of 0 or none means one is taken from the game time. The remainder lies between 0 and
    // 65534 and so fits 16 bits: a time of 70000 gives 4465.
    npc->m_usSeed =
        seed != 0 ? static_cast<uint16_t>(seed) : static_cast<uint16_t>(ai.GetGameTime() % 0xffffU);
    npc->m_strCallSign = Text(reader, section, "CALLSIGN");
    npc->m_strNickName = Text(reader, section, "NICKNAME");
    npc->m_strSoundNick = Text(reader, section, "SOUNDNICK");
    npc->m_strRank = Text(reader, section, "RANK");
    npc->m_ucClassID = static_cast<uint8_t>(reader.GetInt(section, "CLASSID", 0));
    npc->m_ucTeamID = static_cast<uint8_t>(reader.GetInt(section, "TEAMID", 0));
    npc->m_ucSquadID = static_cast<uint8_t>(reader.GetInt(section, "SQUADID", 0));
    npc->m_strSquadName = Text(reader, section, "SQUADNAME");
    npc->m_ucFireTeamID = static_cast<uint8_t>(reader.GetInt(section, "FIRETEAMID", 0));
    npc->m_iGoal = reader.GetInt(section, "GOALID", 0);
    npc->m_iTask = reader.GetInt(section, "TASKID", 0);
    const int32_t range = reader.GetInt(section, "MELEERANGE", 0);
    // A MELEERANGE of 0 or none stands for no limit, not for a weapon that reaches nowhere.
    npc->m_iWeaponRange = range != 0 ? range : kUnlimitedRange;
    npc->m_ucLeadership = static_cast<uint8_t>(reader.GetInt(section, "LEADERSHIP", 0));
    npc->m_ucObservation = static_cast<uint8_t>(reader.GetInt(section, "OBSERVATION", 80));
    npc->m_ucHealth = static_cast<uint8_t>(reader.GetInt(section, "HEALTH", 99));
    const int32_t eta = reader.GetInt(section, "ETA", 0);
    // ETA is scaled by 1000, so 30 is stored as 30000. A nonzero value also marks the NPC as
    // delayed.
    npc->m_dwTime = static_cast<uint32_t>(eta) * 1000U;
    if (eta != 0) {
        npc->m_dwState |= NPC_DELAYED_STATE;
    }
    if (reader.GetInt(section, "CAPTURED", 0) != 0) {
        npc->m_dwState |= NPC_CAPTURED_STATE;
    }
    npc->m_lRoom = room;
    npc->m_lLastRoom = room;
    npc->m_vxLoc = point;
    // A captured NPC gets no weapon, so the captured flag must be set before this test. The
    // weapon's id 1 is also what m_iWeapon holds to select it.
    if (!npc->HasState(NPC_CAPTURED_STATE)) {
        auto weapon = std::make_unique<NPCWeapon>();
        weapon->m_iID = 1;
        weapon->m_iRange = npc->m_iWeaponRange;
        weapon->m_iAmmo = 100;
        npc->m_weaponList.Add(std::move(weapon));
        npc->m_iWeapon = 1;
    }
    // The reference is taken before Add because npc may no longer own the record afterwards. The
    // traces below use it once the map has accepted the NPC.
    NPCPlayer& made = *npc;
    {
        std::lock_guard lock(ai.GetNPCMap());
        // A refusal by the map ends the setup, and the traces for a created NPC are skipped.
        if (!ai.GetNPCMap().Add(npc)) {
            return;
        }
    }
    COMMAND_TRACE("CreatePlayerFromToken", "NPC=%d Squad=%d Team=%d seed=%u \n", made.m_iID,
                  made.m_ucSquadID, made.m_ucTeamID, made.m_usSeed);
    COMMAND_TRACE("CreatePlayerFromToken", "at %f,%f,%f room %d \n", static_cast<double>(point.x),
                  static_cast<double>(point.y), static_cast<double>(point.z), room);
    if (made.m_iWeapon == 1) {
        COMMAND_TRACE("CreatePlayerFromToken", "Weapon=%d Range=%d Ammo=%d for NPC %d \n", 1,
                      made.m_iWeaponRange, 100, made.m_iID);
    }
}
