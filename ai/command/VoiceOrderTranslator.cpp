#include "ai/command/VoiceOrderTranslator.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "ai/command/NPCGoalMgr.h"
#include "ai/frame/GoalList.h"
#include "ai/frame/MissionDataList.h"
#include "ai/frame/MissionLocationList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCOrderMap.h"
#include "ai/frame/TaskList.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/OwnMenNames.h"

namespace {

constexpr uint32_t kOrderDelay = 100;
constexpr int32_t kOwnMenId = 1;
constexpr int32_t kFirstVoiceTargetId = 500;

const std::map<std::string, int>& CommandWords() {
    static const std::map<std::string, int> words = {
        {"moveto_command", NPC_MOVE_CMD},
        {"jumpto_command", 101},
        {"turnto_command", 102},
        {"shoot_command", NPC_SHOOT_CMD},
        {"repair_command", NPC_REPAIR_CMD},
        {"weapon_command", 110},
        {"drop_command", 111},
        {"pick_command", 112},
        {"activate_command", 114},
        {"use_command", 115},
        {"operate_command", 116},
        {"stance_command", NPC_STANCE_CMD},
        {"formation_command", NPC_FORMATION_CMD},
    };
    return words;
}

const std::map<std::string, int>& GoalWords() {
    static const std::map<std::string, int> words = {
        {"defend_goal", NPC_GOAL_DEFEND},
        {"attack_goal", NPC_GOAL_ATTACK},
        {"seekdestroy_goal", NPC_GOAL_SEEKDESTROY},
        {"infiltrate_goal", NPC_GOAL_INFILTRATE},
        {"escort_goal", NPC_GOAL_ESCORT},
        {"delay_goal", NPC_GOAL_DELAY},
        {"capture_goal", NPC_GOAL_CAPTURE},
        {"getitem_goal", NPC_GOAL_GETITEM},
        {"destroy_goal", NPC_GOAL_DESTROY},
        {"escape_goal", NPC_GOAL_ESCAPE},
        {"selfpreserve_goal", NPC_GOAL_SELFPRESERVE},
        {"enterarea_goal", NPC_GOAL_ENTERAREA},
        {"reset_goal", NPC_GOAL_RESET},
    };
    return words;
}

template <class T>
T ValueOf(const std::map<std::string, T>& table, const std::string& key, T keep) {
    auto it = table.find(key);
    return it != table.end() ? it->second : keep;
}

}  // namespace

// The translation state of one phrase.
struct VoiceOrderTranslator::Phrase {
    std::vector<int32_t> receivers;
    std::vector<int32_t> targets;
    int command = 0;
    int32_t argument = 0;
    int goal = 0;
    Vertex3 location = kNoPosition;
    int32_t room = 0;
    const NPCPlayer* speaker = nullptr;
    bool hasReceiver = false;
    bool hasCommand = false;
    bool hasTarget = false;

    // Whole when it names a receiver, a command or goal, and a target.
    bool IsWhole() const { return hasReceiver && hasCommand && hasTarget; }
    void AddReceiver(int32_t id) {
        receivers.push_back(id);
        hasReceiver = true;
    }
    // A receiver before any command word, a target after one.
    void Join(int32_t id) {
        if (!hasCommand) {
            AddReceiver(id);
        } else {
            targets.push_back(id);
            hasTarget = true;
        }
    }
};

const std::vector<std::string>& VoiceOrderTranslator::OwnMenNames() {
    return ::OwnMenNames();
}

VoiceOrderTranslator::VoiceOrderTranslator() : m_strSeparator(" "), m_strUnderscore("_") {}

void VoiceOrderTranslator::Init(ZelAI& owner, NPCGoalMgr& goals) {
    m_pAI = &owner;
    m_pGoals = &goals;
    FillGoalDisplayNames(owner.GoalDisplayNames());
    FillTaskDisplayNames(owner.TaskDisplayNames());
    FillCommandDisplayNames(owner.CommandDisplayNames());
    FillFormationDisplayNames(owner.FormationNames());
}

uint32_t VoiceOrderTranslator::Now() const {
    return m_pAI->GetGameTime();
}

void VoiceOrderTranslator::ReplaceUnderscores(std::string& text) const {
    size_t at = 0;
    while ((at = text.find(m_strUnderscore, at)) != std::string::npos) {
        text.replace(at, m_strUnderscore.size(), m_strSeparator);
        at += m_strSeparator.size();
    }
}

std::unique_ptr<OrderList> VoiceOrderTranslator::Translate(const CAIVoiceMessage& message) {
    Phrase phrase = ReadPhrase(message);
    if (!phrase.IsWhole()) {
        return nullptr;
    }
    NPCMap& map = m_pAI->GetNPCMap();
    auto orders = std::make_unique<OrderList>();
    int32_t sharedGoal = 0;
    for (const int32_t id : phrase.receivers) {
        NPCPlayer* npc = map.Find(id, true);
        // An object (a crate, say) takes no order: an order that reaches only objects is no
        // order, and no one answers it.
        if (npc == nullptr || npc->m_ucClassID == kObjectClassID) {
            continue;
        }
        std::unique_ptr<CAICommand> command = MakeCommandOrder(phrase, id, *orders);
        if (phrase.command != NPC_SHOOT_CMD) {
            command = MakeGoalOrder(phrase, *npc, sharedGoal, std::move(command));
        }
        if (command) {
            orders->Push(std::move(command));
        }
    }
    return orders;
}

// ---- Reading the phrase: each annotated word, with the plain words before it, in order ----

VoiceOrderTranslator::Phrase VoiceOrderTranslator::ReadPhrase(const CAIVoiceMessage& message) {
    Phrase phrase;
    std::string pending;
    for (int32_t i = 0; i < message.GetWordCount(); ++i) {
        const VoiceWord word = message.GetItem(i);
        if (word.GetKind() == VoiceWord::kNumberAnnotation) {
            continue;
        }
        if (word.GetKind() != VoiceWord::kTextAnnotation) {
            pending = pending.empty() ? word.GetWord() : pending + m_strSeparator + word.GetWord();
            continue;
        }
        std::string value =
            pending.empty() ? word.GetWord() : pending + m_strSeparator + word.GetWord();
        pending.clear();
        ReplaceUnderscores(value);
        const std::string annotation = word.GetAnnotation();
        if (!ReadPersonWord(phrase, annotation, value, message.GetSpeakerID()) &&
            !ReadOrderWord(phrase, annotation, value)) {
            ReadTargetWord(phrase, annotation, value);
        }
    }
    return phrase;
}

bool VoiceOrderTranslator::ReadPersonWord(Phrase& phrase, const std::string& annotation,
                                          const std::string& value, int32_t speakerId) {
    NPCMap& map = m_pAI->GetNPCMap();
    if (annotation == "character_id" || annotation == "receiver_id") {
        ReadNamedPerson(phrase, value);
    } else if (annotation == "indirect_id") {
        if (value == "me") {
            if (NPCPlayer* npc = map.Find(speakerId, true)) {
                phrase.Join(npc->m_iID);
            }
        }
    } else if (annotation == "squad_id") {
        std::lock_guard lock(map);
        for (const auto& [id, npc] : map) {
            if (!npc->HasState(NPC_DEAD_STATE) && npc->m_strSquadName == value) {
                phrase.AddReceiver(id);
            }
        }
    } else if (annotation == "speaker_id") {
        if (NPCPlayer* npc = map.FindByCallSign(value)) {
            phrase.speaker = npc;
        }
    } else if (annotation == "receiver_squad" || annotation == "receiver_team") {
        if (phrase.speaker != nullptr) {
            AddSpeakersMates(phrase, annotation == "receiver_squad");
        }
    } else {
        return false;
    }
    return true;
}

// A call sign: the NPC, unless dead; else one of the names of the player's own men.
void VoiceOrderTranslator::ReadNamedPerson(Phrase& phrase, const std::string& value) {
    NPCPlayer* npc = m_pAI->GetNPCMap().FindByCallSign(value);
    if (npc != nullptr && !npc->HasState(NPC_DEAD_STATE)) {
        if (phrase.hasCommand &&
            (phrase.goal == NPC_GOAL_SEEKDESTROY || phrase.goal == NPC_GOAL_ESCORT ||
             phrase.goal == NPC_GOAL_CAPTURE)) {
            AssignTargetID(*npc);
        }
        phrase.Join(npc->m_iID);
    } else if (npc == nullptr) {
        const auto& own = OwnMenNames();
        if (std::find(own.begin(), own.end(), value) != own.end()) {
            phrase.Join(kOwnMenId);
        }
    }
}

// The living mates of the speaker's team (or of its squad only), the speaker left out.
void VoiceOrderTranslator::AddSpeakersMates(Phrase& phrase, bool squadOnly) {
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    for (const auto& [id, npc] : map) {
        if (!npc->HasState(NPC_DEAD_STATE) && npc.get() != phrase.speaker &&
            npc->m_ucTeamID == phrase.speaker->m_ucTeamID &&
            (!squadOnly || npc->m_ucSquadID == phrase.speaker->m_ucSquadID)) {
            phrase.AddReceiver(id);
        }
    }
}

bool VoiceOrderTranslator::ReadOrderWord(Phrase& phrase, const std::string& annotation,
                                         const std::string& value) {
    if (const int command = ValueOf(CommandWords(), annotation, 0); command != 0) {
        phrase.command = command;
        phrase.hasCommand = true;
        ReadCommandArgument(phrase, value);
    } else if (annotation == "captured_command" || annotation == "rescued_command") {
        phrase.command = NPC_CALL_CMD;
        phrase.argument = annotation == "captured_command" ? NPC_CALL_CAPTURED : NPC_CALL_RESCUED;
        phrase.hasCommand = true;
        phrase.hasTarget = true;
    } else if (const int goal = ValueOf(GoalWords(), annotation, 0); goal != 0) {
        phrase.goal = goal;
        phrase.hasCommand = true;
        if (goal == NPC_GOAL_RESET) {
            phrase.hasTarget = true;
        }
    } else {
        return false;
    }
    return true;
}

// What the words of a command add: the kind of help called, the stance, the formation.
void VoiceOrderTranslator::ReadCommandArgument(Phrase& phrase, const std::string& value) {
    const int command = phrase.command;
    if (command == NPC_MOVE_CMD && (value == "get cover" || value == "find cover")) {
        phrase.hasTarget = true;
    } else if (command == NPC_REPAIR_CMD) {
        static const std::map<std::string, int32_t> calls = {
            {"heal", 2}, {"repair", 2}, {"rally", 1}, {"recharge", 3}, {"reload", 4}};
        phrase.argument = ValueOf(calls, value, phrase.argument);
    } else if (command == NPC_STANCE_CMD) {
        static const std::map<std::string, int32_t> stances = {
            {"stand", 1}, {"kneel", 2}, {"crouch", 2},      {"crawl", 3},
            {"prone", 3}, {"fly", 4},   {"hit the dirt", 3}};
        phrase.argument = ValueOf(stances, value, phrase.argument);
        phrase.hasTarget = true;
    } else if (command == NPC_FORMATION_CMD) {
        static const std::map<std::string, int32_t> formations = {
            {"echelon right", 1}, {"echelon left", 2}, {"skirmish right", 3},
            {"skirmish left", 4}, {"wedge", 5},        {"column", 6}};
        phrase.argument = ValueOf(formations, value, 0);
        phrase.hasTarget = true;
    }
}

void VoiceOrderTranslator::ReadTargetWord(Phrase& phrase, const std::string& annotation,
                                          const std::string& value) {
    if (annotation == "room_id") {
        if (!phrase.hasTarget) {
            phrase.location = kNoPosition;
            phrase.room = 0;
            if (m_pAI->GetMissionLocations().GetLocation(value, phrase.room, phrase.location)) {
                phrase.hasTarget = true;
            }
        }
    } else if (annotation == "object_thing") {
        phrase.hasTarget = true;
        if (value == "crate") {
            phrase.argument = 5001;
        } else if (value == "generator") {
            phrase.argument = 5002;
        }
        phrase.targets.push_back(phrase.argument);
    }
}

// ---- Making the orders of one receiver ----

// The command the phrase gives; a formation of no known kind pushes its order and makes a move
// to no place.
std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeCommandOrder(Phrase& phrase, int32_t id,
                                                                   OrderList& orders) const {
    switch (phrase.command) {
        case NPC_MOVE_CMD:
            return MakeMoveCmd(id, phrase.location);
        case NPC_FORMATION_CMD: {
            std::unique_ptr<CAICommand> command = MakeFormationCmd(id, phrase.argument);
            if (phrase.argument == 0) {
                orders.Push(std::move(command));
                phrase.location = kNoPosition;
                command = MakeMoveCmd(id, phrase.location);
            }
            return command;
        }
        case NPC_STANCE_CMD:
            return MakeStanceCmd(id, phrase.argument);
        case NPC_CALL_CMD:
            return MakeCallCmd(id, phrase.argument);
        case NPC_REPAIR_CMD:
            return MakeSupportCall(id, phrase.targets, phrase.argument);
        case NPC_SHOOT_CMD:
            return MakeShootCmd(id, phrase.targets);
        default:
            return nullptr;
    }
}

// The goal the phrase gives, in place of the command made; the command when it gives none.
std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeGoalOrder(
    const Phrase& phrase, const NPCPlayer& npc, int32_t& sharedGoal,
    std::unique_ptr<CAICommand> command) {
    switch (phrase.goal) {
        case NPC_GOAL_DEFEND:
        case NPC_GOAL_ATTACK:
        case NPC_GOAL_INFILTRATE:
        case NPC_GOAL_ESCAPE:
        case NPC_GOAL_ENTERAREA:
            return MakeLocationGoalCmd(npc, phrase.location, phrase.room, phrase.goal, sharedGoal);
        case NPC_GOAL_SEEKDESTROY:
        case NPC_GOAL_ESCORT:
        case NPC_GOAL_CAPTURE:
        case NPC_GOAL_GETITEM:
        case NPC_GOAL_DESTROY:
            return MakeTargetGoalCmd(npc, phrase.targets, phrase.goal, sharedGoal);
        case NPC_GOAL_RESET:
            return MakeResetGoalCmd(npc);
        default:
            return command;
    }
}

int32_t VoiceOrderTranslator::AssignTargetID(NPCPlayer& npc) {
    if (npc.m_iTargetID != 0) {
        return npc.m_iTargetID;
    }
    NPCMap& map = m_pAI->GetNPCMap();
    std::lock_guard lock(map);
    int32_t largest = kFirstVoiceTargetId;
    for (const auto& [id, other] : map) {
        if (!other->HasState(NPC_DEAD_STATE)) {
            largest = std::max(largest, other->m_iTargetID);
        }
    }
    npc.m_iTargetID = largest + 1;
    return npc.m_iTargetID;
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeMoveCmd(int32_t npcId,
                                                              const Vertex3& location) const {
    return std::make_unique<CAIMoveCmd>(Now() + kOrderDelay, npcId, location, 2);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeStanceCmd(int32_t npcId,
                                                                int32_t stance) const {
    return std::make_unique<CAIStanceCmd>(Now() + kOrderDelay, npcId, stance);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeFormationCmd(int32_t npcId,
                                                                   int32_t formation) const {
    return std::make_unique<CAIFormationCmd>(Now() + kOrderDelay, npcId, formation);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeCallCmd(int32_t npcId,
                                                              int32_t callType) const {
    return std::make_unique<CAICallCmd>(0, npcId, 0, Vertex3(0.0f, 0.0f, 0.0f), callType);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeSupportCall(
    int32_t npcId, const std::vector<int32_t>& targets, int32_t callType) const {
    if (targets.empty()) {
        return nullptr;
    }
    return std::make_unique<CAICallCmd>(0, npcId, targets.front(), Vertex3(0.0f, 0.0f, 0.0f),
                                        callType);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeRepairCall(
    int32_t npcId, const std::vector<int32_t>& targets) const {
    return MakeSupportCall(npcId, targets, NPC_CALL_REPAIR);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeShootCmd(
    int32_t npcId, const std::vector<int32_t>& targets) const {
    if (targets.empty()) {
        return nullptr;
    }
    return std::make_unique<CAIShootCmd>(0, npcId, targets.front());
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeResetGoalCmd(const NPCPlayer& npc) const {
    return std::make_unique<CAIGoalTaskCmd>(Now() + kOrderDelay, npc.m_iID, 0, 0);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeTargetGoalCmd(
    const NPCPlayer& npc, const std::vector<int32_t>& targets, int goalKind, int32_t& sharedGoal) {
    ZelAI& ai = *m_pAI;
    MissionData description;
    description.m_ucTeamID = npc.m_ucTeamID;
    description.m_ucKind = 2;
    description.SetWord(0, goalKind);
    description.SetWord(17, 10000);
    // One word per listed target from word 1 on, up to word 15: words 16 to 18 hold the link,
    // the priority and the room.
    int word = 1;
    for (const int32_t id : targets) {
        if (word > 15) {
            break;
        }
        if (const NPCPlayer* target = ai.GetNPCMap().Find(id, true)) {
            description.SetWord(word++, target->m_iTargetID);
        }
    }
    std::lock_guard lock(ai.GetNPCMap());
    const NPCTask* task = sharedGoal != 0
                              ? ai.GetTasks().Find(sharedGoal, NPC_TASK_TARGETS)
                              : m_pGoals->FindMatchingTask(goalKind, NPC_TASK_TARGETS, description);
    if (task != nullptr) {
        sharedGoal = task->m_iOwner;
    } else {
        sharedGoal = m_pGoals->CreateTargetGoal(goalKind, description);
    }
    if (sharedGoal == 0) {
        return nullptr;
    }
    return std::make_unique<CAIGoalTaskCmd>(Now() + kOrderDelay, npc.m_iID, sharedGoal, 0);
}

std::unique_ptr<CAICommand> VoiceOrderTranslator::MakeLocationGoalCmd(const NPCPlayer& npc,
                                                                      const Vertex3& location,
                                                                      int32_t room, int goalKind,
                                                                      int32_t& sharedGoal) {
    ZelAI& ai = *m_pAI;
    MissionData description;
    description.m_ucTeamID = npc.m_ucTeamID;
    description.m_ucKind = 1;
    description.SetWord(0, goalKind);
    description.SetWord(17, 10000);
    const bool point = location.x != kNoCoord && location.y != kNoCoord && location.z != kNoCoord;
    if (point) {
        description.SetWord(1, static_cast<int32_t>(location.x));
        description.SetWord(2, static_cast<int32_t>(location.y));
        description.SetWord(3, static_cast<int32_t>(location.z));
    } else {
        description.SetWord(8, room);
    }
    description.SetWord(18, room);
    std::lock_guard lock(ai.GetNPCMap());
    NPCTask* task = sharedGoal != 0
                        ? ai.GetTasks().Find(sharedGoal, NPC_TASK_OBJECTIVES)
                        : m_pGoals->FindMatchingTask(goalKind, NPC_TASK_OBJECTIVES, description);
    if (task != nullptr) {
        sharedGoal = task->m_iOwner;
    } else {
        sharedGoal = m_pGoals->CreateLocationGoal(goalKind, description);
        task = sharedGoal != 0 ? ai.GetTasks().Find(sharedGoal, NPC_TASK_OBJECTIVES) : nullptr;
    }
    if (sharedGoal == 0) {
        return nullptr;
    }
    if (point && task != nullptr) {
        task->m_iUsed = 2;
    }
    return std::make_unique<CAIGoalTaskCmd>(Now() + kOrderDelay, npc.m_iID, sharedGoal, 0);
}
