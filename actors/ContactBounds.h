#pragma once
// How often a character answers contacts at one game time before it waits for its next physics
// step: shared by the contact response and the steering, which drive each other.
#include <cstdint>

// Contact responses at one game time that look again for contacts at once. A corner takes two
// or three; a character that cannot get free (one wider than its room) would otherwise post
// its next check at the same time again and again, and the frame would never end.
inline constexpr uint8_t kPromptContactsPerMs = 8;
