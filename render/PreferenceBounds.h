#pragma once
// The bounds within which the preferences' values are read, so that no value of a hand-edited
// file reaches what its numbers cannot hold.
#include <cstdint>

// The most sound channels a run opens; MaxSounds is read within 0 to this.
inline constexpr int32_t kMaxSoundChannels = 256;
// The fastest game clock; TimeScale is read within 0 to this, so that game times stay within
// their integers.
inline constexpr double kMaxTimeScale = 100.0;
// LowMoraleMul and HighMoraleMul are read within 0 to this (morale lost per point of damage).
inline constexpr double kMaxMoraleMul = 100.0;
