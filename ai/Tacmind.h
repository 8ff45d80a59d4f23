#pragma once
// Puts the AI library together: ZelAI with Command AI and its tactics.
#include <cstdint>
#include <memory>

#include "ai/frame/ZelAI.h"

// Command AI with the tactics behaviours, ready to hand to ZelAI.
std::unique_ptr<CommandSide> CreateCommandSide();
// The whole library's root object, with the given start delay of the AI thread.
std::unique_ptr<ZelAI> CreateTacmind(uint32_t startDelayMs = ZelAI::StartDelayFromEnvironment());
