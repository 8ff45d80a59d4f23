// The mission set-up: read the mission AI file, let the goal manager make goals, create every
// placed NPC in the game, and once the game has confirmed them all, start the scenario.
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/command/CommandAI.h"
#include "ai/command/CommandTrace.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskArgs.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/TokenSplitter.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/InputFile.h"
#include "core/Location4D.h"
#include "core/fwini.h"

namespace {

// Compared with the type CreateTeams returns for the last team; on a match Init skips the goal
// manager and the cover-me goal.
constexpr int kTrainingTeam = 14;
// A set-up fault stays on the HUD for a minute: the loading screen it explains stays longer.
constexpr int32_t kFaultShownMs = 60000;
// Added to the current game time when SendSetupFaults stamps its talk commands.
constexpr uint32_t kFaultDelay = 20;

// Only these five spellings count as true. Anything else, such as "1", "yes" or "T " with a
// trailing blank, is false without a fault being reported.
bool IsTrue(const std::string& text) {
    return text == "T" || text == "t" || text == "true" || text == "True" || text == "TRUE";
}

// The InputFile lives only for this call, so the reader must have taken all it needs by the time
// its constructor returns.
std::unique_ptr<fwini> ReadWhole(const std::string& name) {
    InputFile file(name, std::ios_base::binary, InputFile::kMaxTextBytes);
    return std::make_unique<fwini>(file);
}

}  // namespace

// False has two meanings: the mission head could not be read, which leaves a text in
// m_setupFaults, or creations are still waiting for the game. True means there is nothing to wait
// for. The order matters: teams fill the map, goals are made for the NPCs in it, creations are
// sent, and only then may the cover-me goal replace goals already given.
bool CommandAI::Init() {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    m_strReading = m_strMissionFile;
    // The check for a player's character below takes an empty list to mean that this run has
    // reported nothing, so faults of an earlier run must go first.
    m_setupFaults.clear();
    std::unique_ptr<fwini> reader = ReadWhole(m_strMissionFile);
    // A list of NPCs or objectives cut short would quietly leave part of the mission out.
    reader->RejectLongValues(m_strMissionFile);
    std::string mission;
    bool coverMe = false;
    if (!ReadMissionHead(*reader, mission, coverMe)) {
        return false;
    }
    // Only the type of the last team listed survives. If three teams are read and the third
    // returns 14, the goal steps below are skipped for all three; with no teams the type is 0 and
    // they are skipped too.
    const int32_t lastType = CreateTeams(*reader, mission);
    // Drops the mission file's contents before SendCreations loads Objects.ini, so the two are not
    // held together.
    reader.reset();
    // The player's character may enter later (an ETA), but a mission must have one; one that
    // could not be placed is reported already.
    if (m_setupFaults.empty() &&
        map.FindIf([](const NPCPlayer& npc) { return npc.m_ucControl == 0; }) == nullptr) {
        ReportSetupFault(m_strMissionFile + ": no character for the player");
    }

    const bool missionGoals = lastType != 0 && lastType != kTrainingTeam;
    if (missionGoals) {
        // One lock spans all the goal steps, so a thread that takes the map's lock cannot see
        // goals that are made but not yet linked or given priorities.
        std::lock_guard lock(map);
        m_goalMgr.CreateGoals();
        m_goalMgr.AssignAllNPCsGoals();
        m_goalMgr.LinkGoals();
        m_goalMgr.AssignAllStartAreas();
        m_goalMgr.AssignDefaultPriorities(50);
        m_goalMgr.AssignDefaultPriorities(100);
    }

    COMMAND_TRACE("Init", "CreatePlayers \n");
    bool hasPlayer = false;
    // With an empty map Objects.ini is not opened at all and hasPlayer stays false.
    const int sent = map.Size() != 0 ? SendCreations(hasPlayer) : 0;
    // Both parts are needed: if this run sent nothing but m_iCountDown is above 0, earlier
    // creations are still open and the result must be false.
    const bool nothingSent = sent == 0 && m_iCountDown == 0;
    if (coverMe && missionGoals && hasPlayer) {
        AssignCoverMeGoal();
    }
    return nothingSent;
}

// Fills mission and coverMe for Init. Only an empty THISMISSION fails; every other key read here
// has a default. On failure coverMe keeps the caller's value.
bool CommandAI::ReadMissionHead(const fwini& reader, std::string& mission, bool& coverMe) {
    ZelAI& ai = *m_pAI;
    std::string value;
    reader.GetString("Speech", "ACKNOWLEDGEMENTS", value, "F");
    // The setting only switches the flag on; "F" or a missing key leaves m_bAcknowledgements as it
    // was.
    if (IsTrue(value)) {
        m_bAcknowledgements = true;
    }
    reader.GetString("CurrentMission", "THISMISSION", mission, std::string());
    if (mission.empty()) {
        ReportSetupFault(m_strMissionFile + ": [CurrentMission] THISMISSION is empty: no mission");
        return false;
    }
    // A fixed seed makes the random draws start from the same state each time; 0 or a missing key
    // takes the game time instead. The state has 16 bits, so SEED=70000 becomes 4464 (70000 -
    // 65536), while a game time of 70000 gives 4465, the remainder by 65535.
    const int32_t seed = reader.GetInt("CurrentMission", "SEED", 0);
    ai.SetRandomState(seed != 0 ? static_cast<uint16_t>(seed)
                                : static_cast<uint16_t>(ai.GetGameTime() % 0xffffU));
    reader.GetString("CurrentMission", "DEFAULTCOVERME", value, "F");
    coverMe = IsTrue(value);
    const int32_t outside = reader.GetInt("CurrentMission", "OUTSIDEROOM", 0);
    ai.GetControlAI().m_lOutsideRoom.store(outside);
    COMMAND_TRACE("Init", "CurrentMission=%s random seed=%u CoverMe=%d OutsideRoom=%d \n\n",
                  mission.c_str(), ai.GetRandomState(), coverMe ? 1 : 0, outside);
    std::string locations;
    reader.GetString("CurrentMission", "LOCATIONS", locations, std::string());
    if (!locations.empty()) {
        InitMissionLocations(reader, locations);
    }
    return true;
}

// Returns the type of the last key in TEAMS, or 0 if the list is empty, so the order of the keys
// matters to Init. The one nextId variable is passed to every CreateTeam call instead of starting
// afresh for each team.
int32_t CommandAI::CreateTeams(const fwini& reader, const std::string& mission) {
    int32_t nextId = kNoNPC;
    int32_t lastType = 0;
    std::string teams;
    reader.GetString("CurrentMission", "TEAMS", teams, std::string());
    AI_OWNER_TRACE("CommandAI", " TEAMS=%s  \n", teams.c_str());
    std::list<std::string> teamKeys;
    TokenSplitter::Split(teams, teamKeys);
    for (const std::string& key : teamKeys) {
        lastType = CreateTeam(mission, key, reader, nextId);
    }
    return lastType;
}

// Returns how many creation commands went out. The IDs are copied under the lock and each NPC is
// then looked up again, so the map is neither locked nor being iterated while commands go to the
// game.
int CommandAI::SendCreations(bool& hasPlayer) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(map);
        for (const auto& [id, record] : map) {
            ids.push_back(id);
        }
    }
    m_strReading = "Objects.ini";
    std::unique_ptr<fwini> objects = ReadWhole("Objects.ini");
    int sent = 0;
    for (const int32_t id : ids) {
        NPCPlayer* npc = map.Find(id, true);
        if (npc == nullptr) {
            continue;
        }
        // Tested before the delayed state and before the creation itself, so a player's character
        // that enters later still sets hasPlayer.
        hasPlayer = hasPlayer || npc->m_ucControl == 0;
        if (!npc->HasState(NPC_DELAYED_STATE) && SendCreation(*npc, *objects)) {
            ++sent;
        }
    }
    return sent;
}

// Sends one creation, or returns false if the NPC has no start place, no known type or no nav
// node. Only a failure of the player's character becomes a set-up fault; other NPCs are left out
// and the mission goes on without them.
bool CommandAI::SendCreation(NPCPlayer& npc, const fwini& objects) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    const int32_t id = npc.m_iID;
    const bool players = npc.m_ucControl == 0;
    // The exact origin stands for "not placed", so an NPC really meant to stand at 0,0,0 would not
    // be created.
    if (npc.m_vxLoc == Vertex3(0.0f, 0.0f, 0.0f)) {
        if (players) {
            ReportSetupFault(m_strMissionFile + ": no start place for " + npc.m_strCallSign);
        }
        return false;
    }
    COMMAND_TRACE("Init", "processing NPC %d %s \n", id, npc.m_strCallSign.c_str());
    std::string type;
    // The name from the mission file is the key and the value found is the type sent to the game.
    // "Unknown" marks a missing key, so an entry with that very value is refused as well.
    objects.GetString("Objects", npc.m_strObjType, type, "Unknown");
    if (type == "Unknown") {
        COMMAND_TRACE("Init", "create failure on NPC %d class type %s \n", id,
                      npc.m_strObjType.c_str());
        if (players) {
            ReportSetupFault("Objects.ini: [Objects] has no \"" + npc.m_strObjType + "\" for " +
                             npc.m_strCallSign);
        }
        return false;
    }
    Vertex3 at = npc.m_vxLoc;
    {
        std::lock_guard lock(map);
        // From here on m_strObjType holds the looked-up type and no longer the key, even if the
        // placing below fails.
        npc.m_strObjType = type;
    }
    if (!SnapToNode(at, npc.m_lRoom)) {
        COMMAND_TRACE("Init", "unable to place NPC %d at %f,%f,%f  room %d \n", id,
                      static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z), npc.m_lRoom);
        if (players) {
            ReportSetupFault(m_strMissionFile + ": no nav node for " + npc.m_strCallSign +
                             " in room " + std::to_string(npc.m_lRoom));
        }
        return false;
    }
    {
        std::lock_guard lock(map);
        // The snap works on a copy, so m_vxLoc changes only once a node has been found.
        npc.m_vxLoc = at;
    }
    const uint32_t time = ai.GetGameTime() + ControlAI::kMoveDelay;
    COMMAND_TRACE("Init", "NPC %d Team %d type %s created at %f,%f,%f time=%u \n", id,
                  npc.m_ucTeamID, type.c_str(), static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z), time);
    Location4D place;
    place.SetPosition(at, static_cast<int32_t>(time));
    place.SetRoomID(npc.m_lRoom);
    const int32_t flags = players ? CAICreateCmd::kPlayerControlled : CAICreateCmd::kAIControlled;
    ai.SendCmdToGame(std::make_unique<CAICreateCmd>(
        time, id, type, place, npc.m_iStance, flags, npc.m_strCallSign, npc.m_ucTeamID,
        npc.m_ucSquadID, npc.m_strTeamName, npc.m_strSquadName, npc.m_iTargetID));
    // Reached only when a command was sent. Init relies on this count to know that creations are
    // open, so the refusals above must return before it.
    ++m_iCountDown;
    return true;
}

// The player's squad escorts him: a goal to escort the player's character for its AI members.
void CommandAI::AssignCoverMeGoal() {
    NPCMap& map = m_pAI->GetNPCMap();
    NPCPlayer* hpc = map.FindHPC();
    if (hpc == nullptr) {
        return;
    }
    MissionData description;
    description.m_ucKind = 2;
    description.m_ucTeamID = hpc->m_ucTeamID;
    description.SetWord(0, NPC_GOAL_ESCORT);
    description.SetWord(1, hpc->m_iTargetID);
    description.SetWord(17, 10000);
    std::lock_guard lock(map);
    // A result of 0 means that no goal was made; the squad then keeps the goals it has.
    const int32_t goal = m_goalMgr.CreateEscortGoal(description);
    if (goal == 0) {
        return;
    }
    for (const auto& [id, npc] : map) {
        if (npc->m_ucControl != 0 && !npc->HasState(NPC_DELAYED_STATE) &&
            npc->m_ucTeamID == hpc->m_ucTeamID && npc->m_ucSquadID == hpc->m_ucSquadID) {
            COMMAND_TRACE("Init", "NPC %d assigned to cover me goal %d \n", id, npc->m_iGoal);
            // The old goal is kept in m_iOldGoal before it is replaced. A task of 0 means none is
            // current, so no task of the old goal is carried into the new one.
            npc->m_iOldGoal = npc->m_iGoal;
            npc->m_iGoal = goal;
            npc->m_iTask = 0;
        }
    }
}

// The order counts: leftover records go first so that they get no tasks, and m_bMissionSetUp is
// cleared only after tasks and orders have been given. Without a player's character the position
// callback is left out, but the reinforcement callbacks are still set.
void CommandAI::StartScenario() {
    ZelAI& ai = *m_pAI;
    ErasePlayers();
    InitScenario();
    ControlAI& control = ai.GetControlAI();
    control.m_bMissionSetUp.store(false);
    if (NPCPlayer* hpc = ai.GetNPCMap().FindHPC()) {
        control.SetHPCPositionCallBack(hpc->m_iID);
    }
    control.SetReinforcementCallBacks();
}

// Only collects the text; nothing is shown until SendSetupFaults runs.
void CommandAI::ReportSetupFault(const std::string& text) {
    COMMAND_TRACE("ReportSetupFault", "%s \n", text.c_str());
    m_setupFaults.push_back(text);
}

void CommandAI::SendSetupFaults() {
    ZelAI& ai = *m_pAI;
    for (const std::string& text : m_setupFaults) {
        // The game shows a talk command's text; the short spoken form keeps file names unspoken.
        ai.SendCmdToGame(std::make_unique<CAITalkCmd>(
            ai.GetGameTime() + kFaultDelay, text, "The mission cannot start.", std::string(),
            std::string(), 0.0f, 0.0f, 0.0f, -1.0f, kFaultShownMs));
    }
    // Emptied after sending, so a second call does not show the same faults again.
    m_setupFaults.clear();
}

// Removes live records whose ID is still negative. The IDs are gathered first because deleting
// inside the loop would pull the current element from under the iterator.
void CommandAI::ErasePlayers() {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    COMMAND_BLOCK_TRACE("ErasePlayers", "iCnt=%d \n", static_cast<int>(map.Size()));
    std::vector<int32_t> erase;
    for (const auto& [id, npc] : map) {
        if (npc->IsLive() && id < 0) {
            erase.push_back(id);
        }
    }
    for (const int32_t id : erase) {
        COMMAND_BLOCK_TRACE("ErasePlayers", "erasing %d \n", id);
        map.Delete(id);
    }
    COMMAND_BLOCK_TRACE("ErasePlayers", "m_map.size() is %d \n", static_cast<int>(map.Size()));
}

// Works in full passes over the members: all get their tasks before any gets orders, so an NPC's
// orders can count on the others' tasks being there.
void CommandAI::InitScenario() {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    COMMAND_BLOCK_TRACE("InitScenario", "time=%u \n\n", ai.GetGameTime());
    // The NPCs that take part, collected under the lock; tasks and orders are given without
    // holding it across the behaviours, which talk to the game.
    std::vector<int32_t> members;
    bool training = false;
    {
        std::lock_guard lock(map);
        for (const auto& [id, npc] : map) {
            if (!npc->IsLive()) {
                continue;
            }
            if (id < 0) {
                COMMAND_TRACE("InitScenario", "NPC %d has been DISABLED \n\n", id);
                npc->m_dwState |= NPC_DEAD_STATE;
                continue;
            }
            const NPCGoal* goal = ai.GetGoals().Find(npc->m_iGoal);
            // One live NPC with a training goal is enough to run the training pass for all
            // members. Team 0 counts here too, although it never joins the members.
            training = training || (goal != nullptr && goal->m_ucType == NPC_GOAL_TRAINING);
            if (npc->m_ucTeamID != 0) {
                members.push_back(id);
            }
        }
    }
    for (const int32_t id : members) {
        if (NPCPlayer* npc = map.Find(id, true)) {
            InitNPCTasks(*npc, true);
        }
    }
    if (training) {
        for (const int32_t id : members) {
            if (NPCPlayer* npc = map.Find(id, true)) {
                UpdateTasks(*npc, nullptr);
                AssignTasks(*npc);
            }
        }
    }
    for (const int32_t id : members) {
        if (NPCPlayer* npc = map.Find(id, true)) {
            InitOrders(*npc);
        }
    }
    std::lock_guard lock(map);
    for (const auto& [key, task] : ai.GetTasks()) {
        if (task->m_uType != NPC_TASK_TARGETS) {
            continue;
        }
        const NPCGoal* goal = ai.GetGoals().Find(task->m_iOwner);
        if (goal == nullptr || goal->m_ucType != NPC_GOAL_DESTROY || goal->m_ucSide == 0) {
            continue;
        }
        // A side has to have an enemy to destroy: for a goal of side 50 its neutral targets join
        // team 100, and for side 100 they join team 50.
        const uint8_t opposing = goal->m_ucSide == 50 ? 100 : 50;
        for (int i = 0; i < task->m_iUsed; ++i) {
            const int32_t target = task_args::targets::Target(*task, i);
            // An empty slot is skipped and does not end the list; later slots may still hold
            // targets.
            if (target == 0) {
                continue;
            }
            NPCPlayer* object = map.FindByTargetID(target);
            // Only live objects of team 0 change team, so one that is named by goals of both sides
            // keeps the team it was given first.
            if (object != nullptr && object->IsLive() && object->m_ucTeamID == 0) {
                object->m_ucTeamID = opposing;
            }
        }
    }
}
