#pragma once
// Snapshots of a world object that the game hands to the AI library (GetCharacterInfo).
//
// The caller of GetCharacterInfo owns the snapshot and deletes it through the virtual destructor
// once its values are read; an NPC_CREATE message owns the snapshot it carries.
#include <cstdint>

#include "core/CharacterState.h"
#include "core/Location4D.h"
#include "core/Vertex3.h"

class GameObjInfo {
public:
    // Snapshot kinds (GetType).
    static constexpr int32_t kWorldObjectType = 29;
    static constexpr int32_t kCharacterType = 31;
    static constexpr int32_t kDestroyableType = 54;

    // objectType is the world object's own type; targetId 0 means none.
    GameObjInfo(int32_t time, float width, float height, const Location4D& location,
                int32_t objectType, int32_t targetId);
    virtual ~GameObjInfo() = default;

    // The snapshot kind: 29 plain world object, 31 character, 54 destroyable object.
    virtual int32_t GetType() const { return kWorldObjectType; }
    // The character state of a character's snapshot; null for any other kind.
    virtual const CharacterState* GetCharacterState() const { return nullptr; }

    int32_t GetTime() const { return m_time; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    const Location4D& GetLocation() const { return m_location; }
    int32_t GetRoomID() const;
    // Position extrapolated to the snapshot time.
    Vertex3 GetPosition() const;
    Vertex3 GetVelocity() const;
    int32_t GetObjectType() const { return m_objectType; }
    int32_t GetTargetID() const { return m_targetId; }

protected:
    GameObjInfo(const GameObjInfo&) = default;
    GameObjInfo& operator=(const GameObjInfo&) = default;

private:
    int32_t m_time;
    float m_width;
    float m_height;
    Location4D m_location;
    int32_t m_objectType;
    int32_t m_targetId;
};

class CharacterInfo : public GameObjInfo {
public:
    CharacterInfo(int32_t time, float width, float height, const Location4D& location,
                  int32_t objectType, int32_t targetId, const CharacterState& state)
        : GameObjInfo(time, width, height, location, objectType, targetId), m_state(state) {}

    int32_t GetType() const override { return kCharacterType; }
    const CharacterState* GetCharacterState() const override { return &m_state; }

private:
    CharacterState m_state;
};

class DestroyableInfo : public GameObjInfo {
public:
    // The location's position is the centre of the object's box at the snapshot time.
    DestroyableInfo(int32_t time, float width, float height, const Location4D& location,
                    int32_t objectType, int32_t targetId, float remainingHits)
        : GameObjInfo(time, width, height, location, objectType, targetId),
          m_remainingHits(remainingHits) {}

    int32_t GetType() const override { return kDestroyableType; }
    float GetRemainingHits() const { return m_remainingHits; }

private:
    float m_remainingHits;
};
