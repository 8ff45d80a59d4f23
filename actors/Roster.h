#pragma once
// Roster files "Roster1.ini" and "Roster2.ini": one section per character name with its
// attributes and the description file of its model ("Type").
#include <string>
#include <vector>

#include "core/fwini.h"

class CharacterState;

namespace roster {

// The roster name of the player's own character when the game makes it itself.
inline constexpr const char* kDefaultPlayerName = "Dana Kessler";
// Files searched, first to last; "%d" is 1, then 2.
inline constexpr const char* kFilePattern = "Roster%d.ini";
inline constexpr int kFileCount = 2;
// The model description of a present section without a "Type" key.
inline constexpr const char* kDefaultType = "VXA_NCO.ROF";
// Every value of an entry is read within 0 to this: the AI library keeps health and morale in
// a byte.
inline constexpr float kMaxValue = 255.0f;

}  // namespace roster

// The roster files read once (per level load) and asked for any number of characters.
class Roster {
public:
    // Reads the roster files, in their order; a missing file is skipped. Throws ZelError when a
    // file is present but cannot be read.
    void Read();
    // Fills the state from the first file whose section of that name has a non-zero
    // "Accuracy". False, with the state untouched, when no file has it.
    bool FindEntry(const std::string& name, CharacterState& state) const;

private:
    std::vector<fwini> files_;
};

// Reads the roster files and finds one entry (Roster::Read, then Roster::FindEntry).
bool ReadRosterEntry(const std::string& name, CharacterState& state);
