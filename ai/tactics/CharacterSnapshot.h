#pragma once
// A snapshot of a world object taken from the game (GetCharacterInfo), owned for the scope that
// reads it and deleted on every way out.
#include <cstdint>
#include <memory>

#include "core/GameObjInfo.h"
#include "core/Vertex3.h"

class CharacterState;
class ZelAI;

class CharacterSnapshot {
public:
    CharacterSnapshot(const ZelAI& ai, int32_t objectId);

    // The game knows the object.
    explicit operator bool() const { return m_info != nullptr; }
    // The character state of a character's snapshot; null for other objects or without one.
    const CharacterState* State() const;
    Vertex3 Position() const { return m_info->GetPosition(); }
    Vertex3 Velocity() const { return m_info->GetVelocity(); }
    int32_t Room() const { return m_info->GetRoomID(); }
    // The id by which the mission names the object (0 for none).
    int32_t TargetId() const { return m_info->GetTargetID(); }

private:
    std::unique_ptr<GameObjInfo> m_info;
};
