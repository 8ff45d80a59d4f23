#pragma once
// A character's attributes, health, morale, posture, move mode and animation code.
//
// The game keeps one in every character; the AI library receives copies inside CharacterInfo
// snapshots and NPC_STATUS messages and reads them through the accessors marked below.
#include <cstdint>
#include <string>

#include "core/Vertex3.h"

class CharacterState {
public:
    static constexpr int kNameCapacity = 128;  // name characters including the terminator
    static constexpr const char* kDefaultName = "Dana Kessler";

    // Health codes.
    enum HealthCode : int32_t { kOk = 1, kHurt = 2, kDead = 3, kHit = 4, kDying = 5 };
    // Postures.
    enum Posture : int32_t { kStand = 1, kKneel = 2, kProne = 3, kFly = 4 };
    // Firing stance.
    enum FiringStance : int32_t { kNormal = 1, kFiring = 2 };
    // Move mode of a character at rest.
    static constexpr int32_t kStopped = 7;

    CharacterState();

    // Health rules: stores h; 80 or less makes the character hurt, 0 or less dead; below 60 a
    // standing character kneels, below 32 any character goes prone.
    void SetHealth(float health, int32_t time);
    // Posture 1 needs health 60, postures 2 and 4 need 32; the animation code is refreshed
    // either way. Returns the animation code.
    int32_t SetPosture(int32_t posture, int32_t time);
    // Hurt characters run no faster than mode 2; dead, hit and dying ones stop.
    void SetMoveMode(int32_t mode, int32_t time);
    // Recomputes the animation code from posture, health code, stance and move mode; a changed
    // code records the time.
    void UpdateAnimCode(int32_t time);
    // Move speed of a move mode in units per ms, after the health band and posture factors.
    float GetMoveSpeed(int32_t mode) const;
    // Aim scatter magnitude from accuracy and health.
    float GetScatterMagnitude() const;
    // Scatters an aim direction by two draws (0..32767) of the game's random generator; the
    // length of the direction is kept, its unit direction is not renormalised.
    void ScatterAim(Vertex3& direction, int32_t draw1, int32_t draw2) const;

    // Read by the AI library.
    float GetAccuracy() const { return m_accuracy; }
    float GetShields() const { return m_shields; }
    float GetHealth() const { return m_health; }
    float GetMorale() const { return m_morale; }
    float GetObservation() const { return m_observation; }
    float GetStamina() const { return m_stamina; }
    float GetExperience() const { return m_experience; }
    float GetLeadership() const { return m_leadership; }
    float GetRiskTaking() const { return m_riskTaking; }
    float GetDependability() const { return m_dependability; }
    const char* GetName() const { return m_name; }
    int32_t GetLevel() const { return m_level; }
    // The character's class: its model description.
    const std::string& GetClass() const { return m_modelFile; }
    // The move mode (7 stopped).
    int32_t GetSpeed() const { return m_moveMode; }
    // The posture (1 stand, 2 kneel, 3 prone, 4 fly).
    int32_t GetStance() const { return m_posture; }

    // The game's view of the same record.
    const std::string& GetModelFile() const { return m_modelFile; }
    void SetModelFile(const std::string& modelFile) { m_modelFile = modelFile; }
    void SetLevel(int32_t level) { m_level = level; }
    int32_t GetTeam() const { return m_team; }
    void SetTeam(int32_t team) { m_team = team; }
    int32_t GetSquad() const { return m_squad; }
    void SetSquad(int32_t squad) { m_squad = squad; }
    // Cut to 127 characters.
    void SetName(const std::string& name);

    void SetAccuracy(float value) { m_accuracy = value; }
    void SetShields(float value) { m_shields = value; }
    float GetMaxHealth() const { return m_maxHealth; }
    void SetMaxHealth(float value) { m_maxHealth = value; }
    void SetMorale(float value) { m_morale = value; }
    float GetMaxMorale() const { return m_maxMorale; }
    void SetMaxMorale(float value) { m_maxMorale = value; }
    float GetSpeedAttribute() const { return m_speed; }
    void SetSpeedAttribute(float value) { m_speed = value; }
    void SetObservation(float value) { m_observation = value; }
    void SetStamina(float value) { m_stamina = value; }
    void SetExperience(float value) { m_experience = value; }
    void SetLeadership(float value) { m_leadership = value; }
    void SetRiskTaking(float value) { m_riskTaking = value; }
    void SetDependability(float value) { m_dependability = value; }

    int32_t GetLastShotTime() const { return m_lastShotTime; }
    void SetLastShotTime(int32_t time) { m_lastShotTime = time; }
    int32_t GetAnimCode() const { return m_animCode; }
    int32_t GetAnimChangeTime() const { return m_animChangeTime; }
    int32_t GetMoveMode() const { return m_moveMode; }
    int32_t GetPosture() const { return m_posture; }
    int32_t GetHealthCode() const { return m_healthCode; }
    void SetHealthCode(int32_t code) { m_healthCode = code; }
    int32_t GetFiringStance() const { return m_firingStance; }
    void SetFiringStance(int32_t stance) { m_firingStance = stance; }

private:
    // Speed and scatter both shrink with health in two bands.
    float HealthBandFactor(float upperBase, float upperSpan, float lowerBase,
                           float lowerSpan) const;

    std::string m_modelFile;
    int32_t m_level = 0;
    int32_t m_team = -1;
    int32_t m_squad = -1;
    char m_name[kNameCapacity] = {};
    float m_accuracy = 100.0f;
    float m_shields = 50.0f;
    float m_health = 100.0f;
    float m_maxHealth = 100.0f;
    float m_morale = 50.0f;
    float m_maxMorale = 50.0f;
    float m_speed = 50.0f;
    float m_observation = 50.0f;
    float m_stamina = 50.0f;
    float m_experience = 0.0f;
    float m_leadership = 50.0f;
    float m_riskTaking = 50.0f;
    float m_dependability = 50.0f;
    int32_t m_lastShotTime = 0;
    int32_t m_animCode = 0;
    int32_t m_animChangeTime = 0;
    int32_t m_moveMode = kStopped;
    int32_t m_posture = kStand;
    int32_t m_healthCode = kOk;
    int32_t m_firingStance = kNormal;
};
