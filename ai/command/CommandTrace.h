#pragma once
// Trace lines of the Command AI and the goal manager, each beginning with the routine's name, as in
// "CommandAI::ReAssignGoal() ".
#include "ai/frame/AITrace.h"

#define COMMAND_TRACE(routine, format, ...) \
    AI_ROUTINE_TRACE("CommandAI", routine, format __VA_OPT__(, ) __VA_ARGS__)
#define COMMAND_BLOCK_TRACE(routine, format, ...) \
    AI_ROUTINE_BLOCK_TRACE("CommandAI", routine, format __VA_OPT__(, ) __VA_ARGS__)
// A line of a routine that handles several message kinds: "CommandAI::DoMessage(CAIKilledMsg) ".
#define COMMAND_MESSAGE_TRACE(routine, kind, format, ...) \
    AI_MESSAGE_TRACE("CommandAI", routine, kind, format __VA_OPT__(, ) __VA_ARGS__)

#define GOAL_MGR_TRACE(routine, format, ...) \
    AI_ROUTINE_TRACE("NPCGoalMgr", routine, format __VA_OPT__(, ) __VA_ARGS__)

// A float as a trace line's %f takes it.
inline double TraceNumber(float value) {
    return static_cast<double>(value);
}
