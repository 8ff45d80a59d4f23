/*
 * Parses the roster files into memory and copies one character's section into a CharacterState.
 * Read has to run before FindEntry, which searches the parsed files in load order, so Roster1.ini
 * wins when both files hold a usable entry. The numbers pass through one clamp before they reach
 * the state.
 */
#include "actors/Roster.h"

#include <cstdio>
#include <optional>

#include "core/CharacterState.h"
#include "core/InputFile.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "platform/FileBytes.h"

namespace {

std::string RosterFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), roster::kFilePattern, number);
    return name;
}

// A value of an entry within 0 to roster::kMaxValue; one that is no number is 0.
float Value(const fwini& file, const std::string& name, const char* key, float def) {
    const float value = file.GetFloat(name, key, def);
    // Negated so that NaN, which fails every comparison, also ends up as 0. With the cap below, -5
    // gives 0 and 300 gives 255.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > roster::kMaxValue ? roster::kMaxValue : value;
}

void ReadSection(const fwini& file, const std::string& name, CharacterState& state) {
    state.SetAccuracy(Value(file, name, "Accuracy", 50.0f));
    state.SetShields(Value(file, name, "Shields", 50.0f));
    // One reading sets both current and maximum health, so a character starts at full health.
    const float health = Value(file, name, "Health", 99.0f);
    state.SetHealth(health, 0);
    state.SetMaxHealth(health);
    state.SetMorale(Value(file, name, "Morale", 50.0f));
    state.SetMaxMorale(Value(file, name, "Morale", 50.0f));
    state.SetSpeedAttribute(Value(file, name, "Speed", 50.0f));
    state.SetObservation(Value(file, name, "Observation", 50.0f));
    state.SetStamina(Value(file, name, "Stamina", 50.0f));
    state.SetExperience(Value(file, name, "Experience", 50.0f));
    state.SetLeadership(Value(file, name, "Leadership", 50.0f));
    state.SetRiskTaking(Value(file, name, "RiskTaking", 50.0f));
    state.SetDependability(Value(file, name, "Dependability", 50.0f));
    state.SetName(name);
    std::string type;
    file.GetString(name, "Type", type, roster::kDefaultType);
    state.SetModelFile(type);
}

}  // namespace

void Roster::Read() {
    // A repeated Read replaces the earlier files instead of appending duplicates.
    files_.clear();
    for (int number = 1; number <= roster::kFileCount; ++number) {
        const std::string fileName = RosterFileName(number);
        // A file that cannot be opened counts as missing; one open but unreadable throws.
        std::optional<platform::FileBytes> in;
        // The FileReadError handler must stay ahead of the ZelError one, which would otherwise
        // treat an unreadable file as missing.
        try {
            in.emplace(fileName, InputFile::kMaxTextBytes);
        } catch (const platform::FileReadError&) {
            throw;
        } catch (const ZelError&) {
            continue;
        }
        files_.emplace_back(in->Text());
    }
}

bool Roster::FindEntry(const std::string& name, CharacterState& state) const {
    for (const fwini& file : files_) {
        // Accuracy doubles as the presence test: a section without the key reads as 0 and is
        // passed over, even if its other keys are set.
        if (file.GetFloat(name, "Accuracy", 0.0f) == 0.0f)
            continue;
        ReadSection(file, name, state);
        return true;
    }
    return false;
}

bool ReadRosterEntry(const std::string& name, CharacterState& state) {
    Roster roster;
    roster.Read();
    return roster.FindEntry(name, state);
}
