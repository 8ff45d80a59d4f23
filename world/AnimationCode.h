#pragma once
// Animation codes: the int that selects which animation a character, a held weapon or a door
// shows. Descriptions turn the Type names of their animations into codes with these rules, and
// the objects build the same codes from their state digits, so that a state finds its animation.
#include <string_view>

// Troop names: four letters, case ignored. Posture (S K P F) x 0x10000, health code
// (H W D I Y) x 0x1000, stance (N F) x 0x100, move mode (O N R F B K S) x 0x10. Any other
// letter (X by convention) or a missing one leaves its digit 0: "SYXX" is 0x15000.
int TroopAnimCode(std::string_view name);

// Weapon names, case ignored: the weapon state letter (L D Q F R S W) x 0x100, a digit in the
// second place x 0x10 (the mode), and for S a digit in the third place (the target mode):
// "F2" is 0x420, "S12" is 0x612.
int WeaponAnimCode(std::string_view name);

// Door names: O... of at most 5 characters is 1 (open), longer 3 (opening); C... with 'e' in
// the fifth place is 2 (closed), with 'i' there 4 (closing); anything else 0.
int DoorAnimCode(std::string_view name);

// Destroyable objects and the default rule: the decimal number at the start of the name, as
// the C library's atoi reads it (leading blanks and a sign allowed, 0 without digits).
int NumericAnimCode(std::string_view name);
