#include "actors/Roster.h"

#include "core/CharacterState.h"

bool ReadRosterEntry(const std::string&, CharacterState&) {
    return false;
}
