/*
 * Asks the game once, at construction; State() also answers null when that found nothing.
 */
#include "ai/tactics/CharacterSnapshot.h"

#include "ai/frame/ZelAI.h"

CharacterSnapshot::CharacterSnapshot(const ZelAI& ai, int32_t objectId)
    : m_info(ai.GetCharacterInfo(objectId)) {}

const CharacterState* CharacterSnapshot::State() const {
    return m_info ? m_info->GetCharacterState() : nullptr;
}
