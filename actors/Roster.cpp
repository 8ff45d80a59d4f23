#include "actors/Roster.h"

#include <cstdio>
#include <fstream>

#include "core/CharacterState.h"
#include "core/DataFileName.h"
#include "core/InputFile.h"
#include "core/fwini.h"

namespace {

std::string RosterFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof(name), roster::kFilePattern, number);
    return name;
}

bool CanOpen(const std::string& fileName) {
    std::ifstream probe(DataFileName::ForInput(fileName), std::ios_base::binary);
    return probe.is_open();
}

void ReadSection(const fwini& file, const std::string& name, CharacterState& state) {
    state.SetAccuracy(file.GetFloat(name, "Accuracy", 50.0f));
    state.SetShields(file.GetFloat(name, "Shields", 50.0f));
    const float health = file.GetFloat(name, "Health", 99.0f);
    state.SetHealth(health, 0);
    state.SetMaxHealth(health);
    state.SetMorale(file.GetFloat(name, "Morale", 50.0f));
    state.SetMaxMorale(file.GetFloat(name, "Morale", 50.0f));
    state.SetSpeedAttribute(file.GetFloat(name, "Speed", 50.0f));
    state.SetObservation(file.GetFloat(name, "Observation", 50.0f));
    state.SetStamina(file.GetFloat(name, "Stamina", 50.0f));
    state.SetExperience(file.GetFloat(name, "Experience", 50.0f));
    state.SetLeadership(file.GetFloat(name, "Leadership", 50.0f));
    state.SetRiskTaking(file.GetFloat(name, "RiskTaking", 50.0f));
    state.SetDependability(file.GetFloat(name, "Dependability", 50.0f));
    state.SetName(name);
    std::string type;
    file.GetString(name, "Type", type, roster::kDefaultType);
    state.SetModelFile(type);
}

}  // namespace

bool ReadRosterEntry(const std::string& name, CharacterState& state) {
    for (int number = 1; number <= roster::kFileCount; ++number) {
        const std::string fileName = RosterFileName(number);
        if (!CanOpen(fileName))
            continue;
        InputFile in(fileName);
        const fwini file(in);
        if (file.GetFloat(name, "Accuracy", 0.0f) == 0.0f)
            continue;
        ReadSection(file, name, state);
        return true;
    }
    return false;
}
