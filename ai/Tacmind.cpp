/*
 * Builds the library by nested ownership: tactics inside the command side, inside ZelAI.
 */
#include "ai/Tacmind.h"

#include "ai/command/CommandAI.h"
#include "ai/tactics/TacticsAI.h"

std::unique_ptr<CommandSide> CreateCommandSide() {
    return std::make_unique<CommandAI>(std::make_unique<TacticsAI>());
}

std::unique_ptr<ZelAI> CreateTacmind(uint32_t startDelayMs) {
    // Callers still bind, then start it, as InitAI does.
    return std::make_unique<ZelAI>(startDelayMs, CreateCommandSide());
}
