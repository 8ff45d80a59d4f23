#include "ai/command/VoiceOrderTranslator.h"

#include "ai/frame/ZelAI.h"

VoiceOrderTranslator::VoiceOrderTranslator() : m_strSeparator(" "), m_strUnderscore("_") {}

void VoiceOrderTranslator::Init(ZelAI& owner, NPCGoalMgr& goals) {
    m_pAI = &owner;
    m_pGoals = &goals;
    FillGoalDisplayNames(owner.GoalDisplayNames());
    FillTaskDisplayNames(owner.TaskDisplayNames());
    FillCommandDisplayNames(owner.CommandDisplayNames());
    FillFormationDisplayNames(owner.FormationNames());
}
