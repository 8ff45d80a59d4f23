#pragma once
// An NPC record's vitals as the game's character state has them.
#include <cstdint>

#include "ai/frame/NPCPlayer.h"
#include "core/CharacterState.h"

// A game value cut to the whole number a record's byte holds.
inline uint8_t TruncU8(float value) {
    return static_cast<uint8_t>(static_cast<int>(value));
}

// Accuracy, shields, health, morale and stamina; the caller holds the record's lock.
inline void TakeVitals(NPCPlayer& npc, const CharacterState& state) {
    npc.m_ucAccuracy = TruncU8(state.GetAccuracy());
    npc.m_ucShields = TruncU8(state.GetShields());
    npc.m_ucHealth = TruncU8(state.GetHealth());
    npc.m_ucMorale = TruncU8(state.GetMorale());
    npc.m_ucStamina = TruncU8(state.GetStamina());
}
