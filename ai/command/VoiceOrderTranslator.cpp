#include "ai/command/VoiceOrderTranslator.h"

#include "ai/frame/ZelAI.h"

void VoiceOrderTranslator::Init(ZelAI& owner) {
    m_pAI = &owner;
    FillGoalDisplayNames(owner.GoalDisplayNames());
    FillTaskDisplayNames(owner.TaskDisplayNames());
    FillCommandDisplayNames(owner.CommandDisplayNames());
    FillFormationDisplayNames(owner.FormationNames());
}
