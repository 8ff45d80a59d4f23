/*
 * Keeps a character's posture, move mode and health code in step with its health, and packs them
 * with the firing stance into one animation code. SetHealth stores the value first, because
 * SetPosture, which it calls to lower the posture, checks the stored health. SetPosture and
 * SetMoveMode finish in UpdateAnimCode; SetHealthCode and SetFiringStance only store, so the code
 * follows them at the next refresh. Speed and scatter are computed on demand from the same fields.
 */
#include "core/CharacterState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Move speed per point of (Speed + 100), by move mode.
double MoveModeRate(int32_t mode) {
    switch (mode) {
        case 1:
            return 0.000025;
        case 2:
            return 0.000065;
        case 3:
        case 4:
            return 0.000095;
        // Negative rates make GetMoveSpeed return a negative speed for modes 5 and 6.
        case 5:
            return -0.000025;
        case 6:
            return -0.00005;
        default:
            return 0.0;
    }
}

}  // namespace

CharacterState::CharacterState() {
    SetName(kDefaultName);
    SetHealth(100.0f, 0);
}

void CharacterState::SetName(const std::string& name) {
    const size_t length = std::min(name.size(), static_cast<size_t>(kNameCapacity - 1));
    std::memcpy(m_name, name.data(), length);
    // At most 127 bytes are copied, so this fill always writes a terminator and clears what a
    // longer old name left.
    std::memset(m_name + length, 0, kNameCapacity - length);
}

void CharacterState::SetHealth(float health, int32_t time) {
    m_health = health;
    if (health <= 80.0f) {
        m_healthCode = kHurt;
        UpdateAnimCode(time);
    }
    if (health <= 0.0f) {
        m_healthCode = kDead;
        UpdateAnimCode(time);
    }
    // At health 20 a standing character is refused the kneel, which needs 32, and the next test
    // puts it prone.
    if (health < 60.0f && m_posture == kStand) {
        SetPosture(kKneel, time);
    }
    if (health < 32.0f && m_posture != kProne) {
        SetPosture(kProne, time);
    }
}

int32_t CharacterState::SetPosture(int32_t posture, int32_t time) {
    bool allowed = true;
    if (posture == kStand) {
        allowed = m_health >= 60.0f;
    } else if (posture == kKneel || posture == kFly) {
        allowed = m_health >= 32.0f;
    }
    if (allowed) {
        m_posture = posture;
    }
    UpdateAnimCode(time);
    return m_animCode;
}

void CharacterState::SetMoveMode(int32_t mode, int32_t time) {
    if (m_healthCode == kHurt && mode == 4) {
        mode = 2;
    } else if (m_healthCode == kDead || m_healthCode == kHit || m_healthCode == kDying) {
        mode = kStopped;
    }
    m_moveMode = mode;
    UpdateAnimCode(time);
}

void CharacterState::UpdateAnimCode(int32_t time) {
    const bool incapable = m_healthCode == kDead || m_healthCode == kHit || m_healthCode == kDying;
    int32_t healthDigit = m_healthCode;
    int32_t code = 0;
    if (!incapable) {
        if (m_firingStance == kFiring) {
            healthDigit = kOk;
        }
        code = m_firingStance * 0x100 + m_moveMode * 0x10;
    }
    // One hex digit each: a healthy standing character at rest gives 0x11170, a dead prone one
    // 0x33000.
    code += m_posture * 0x10000 + healthDigit * 0x1000;
    if (code != m_animCode) {
        m_animChangeTime = time;
    }
    m_animCode = code;
}

float CharacterState::HealthBandFactor(float upperBase, float upperSpan, float lowerBase,
                                       float lowerSpan) const {
    const double h = m_health;
    if (h >= 60.0 && h < 99.0) {
        return static_cast<float>(upperBase + upperSpan * (99.0 - h) / 39.0);
    }
    if (h >= 32.0 && h < 60.0) {
        return static_cast<float>(lowerBase + lowerSpan * (60.0 - h) / 28.0);
    }
    return 1.0f;
}

float CharacterState::GetMoveSpeed(int32_t mode) const {
    double speed = (m_speed + 100.0) * MoveModeRate(mode);
    speed *= HealthBandFactor(0.6f, 0.4f, 0.5f, 0.1f);
    if (m_posture == kProne) {
        speed *= 0.4;
    } else if (m_posture == kKneel) {
        speed *= 0.7;
    }
    return static_cast<float>(speed);
}

float CharacterState::GetScatterMagnitude() const {
    const double a = m_accuracy;
    // Both formulas give 0.0075 at accuracy 50, so the curve has no jump; it falls from 0.02 at
    // accuracy 0 to 0.004 at 100.
    const double base = a >= 50.0 ? ((a - 50.0) * 0.004 + (100.0 - a) * 0.0075) * 0.02
                                  : ((50.0 - a) * 0.02 + a * 0.0075) * 0.02;
    return static_cast<float>(base * HealthBandFactor(0.7f, 0.3f, 0.3f, 0.4f));
}

void CharacterState::ScatterAim(Vertex3& direction, int32_t draw1, int32_t draw2) const {
    const float length = direction.Length();
    const Vertex3 unit = direction.Normalize();
    // A reference nearly parallel to the aim would make the cross product vanish, so steep aims
    // use the Y axis instead of Z.
    const Vertex3 reference =
        std::fabs(unit.GetZ()) >= 0.85f ? Vertex3(0.0f, 1.0f, 0.0f) : Vertex3(0.0f, 0.0f, 1.0f);
    const Vertex3 side = unit.Cross(reference);
    const Vertex3 up = unit.Cross(side);
    // Draws are centred on 16384, so the largest angle is the magnitude times 2 pi: 0.004 gives
    // about 0.025 radians.
    const double angleStep = GetScatterMagnitude() * std::numbers::pi / 8192.0;
    const float sideShift = static_cast<float>(std::sin((draw1 - 16384) * angleStep));
    const float upShift = static_cast<float>(std::sin((draw2 - 16384) * angleStep));
    direction = (unit + side * sideShift + up * upShift) * length;
}
