#pragma once
// Turns a recognised voice phrase into orders: reads its annotated words into receivers, a
// command or goal, targets and a place, then makes one command per receiver.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex3.h"

class CAICommand;
class CAIVoiceMessage;
class NPCPlayer;
class OrderList;
class ZelAI;
class NPCGoalMgr;

class VoiceOrderTranslator {
public:
    // The names of the player's own men that stand for the id 1, shared with the speech
    // grammar (core/OwnMenNames.h).
    static const std::vector<std::string>& OwnMenNames();

    VoiceOrderTranslator();

    // Stores the owner and fills the goal, task, command and formation display names.
    void Init(ZelAI& owner, NPCGoalMgr& goals);

    // The orders of the phrase, first made first; null when the phrase lacks a receiver, a
    // command or goal, or a target.
    std::unique_ptr<OrderList> Translate(const CAIVoiceMessage& message);

    void ReplaceUnderscores(std::string& text) const;
    int32_t AssignTargetID(NPCPlayer& npc);
    std::unique_ptr<CAICommand> MakeMoveCmd(int32_t npcId, const Vertex3& location) const;
    std::unique_ptr<CAICommand> MakeStanceCmd(int32_t npcId, int32_t stance) const;
    std::unique_ptr<CAICommand> MakeFormationCmd(int32_t npcId, int32_t formation) const;
    std::unique_ptr<CAICommand> MakeCallCmd(int32_t npcId, int32_t callType) const;
    std::unique_ptr<CAICommand> MakeSupportCall(int32_t npcId, const std::vector<int32_t>& targets,
                                                int32_t callType) const;
    std::unique_ptr<CAICommand> MakeRepairCall(int32_t npcId,
                                               const std::vector<int32_t>& targets) const;
    std::unique_ptr<CAICommand> MakeShootCmd(int32_t npcId,
                                             const std::vector<int32_t>& targets) const;
    std::unique_ptr<CAICommand> MakeResetGoalCmd(const NPCPlayer& npc) const;
    std::unique_ptr<CAICommand> MakeTargetGoalCmd(const NPCPlayer& npc,
                                                  const std::vector<int32_t>& targets, int goalKind,
                                                  int32_t& sharedGoal);
    std::unique_ptr<CAICommand> MakeLocationGoalCmd(const NPCPlayer& npc, const Vertex3& location,
                                                    int32_t room, int goalKind,
                                                    int32_t& sharedGoal);

private:
    struct Phrase;

    uint32_t Now() const;

    // Reading the phrase: each reader answers whether the annotation was its kind.
    Phrase ReadPhrase(const CAIVoiceMessage& message);
    bool ReadPersonWord(Phrase& phrase, const std::string& annotation, const std::string& value,
                        int32_t speakerId);
    void ReadNamedPerson(Phrase& phrase, const std::string& value);
    void AddSpeakersMates(Phrase& phrase, bool squadOnly);
    static bool ReadOrderWord(Phrase& phrase, const std::string& annotation,
                              const std::string& value);
    static void ReadCommandArgument(Phrase& phrase, const std::string& value);
    void ReadTargetWord(Phrase& phrase, const std::string& annotation, const std::string& value);

    // Making the orders of one receiver.
    std::unique_ptr<CAICommand> MakeCommandOrder(Phrase& phrase, int32_t id,
                                                 OrderList& orders) const;
    std::unique_ptr<CAICommand> MakeGoalOrder(const Phrase& phrase, const NPCPlayer& npc,
                                              int32_t& sharedGoal,
                                              std::unique_ptr<CAICommand> command);

    std::string m_strSeparator;
    std::string m_strUnderscore;
    ZelAI* m_pAI = nullptr;
    NPCGoalMgr* m_pGoals = nullptr;
};
