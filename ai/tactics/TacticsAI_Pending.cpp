// Formations, overwatch, escort and flocking, bounding, capture, pursuit and help: each writes
// its trace line and leaves the NPC with the orders it has.
#include "ai/frame/NPCPlayer.h"
#include "ai/frame/TaskList.h"
#include "ai/tactics/TacticsAI.h"
#include "ai/tactics/TacticsTrace.h"
#include "core/CAICommands.h"
