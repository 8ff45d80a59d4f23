#pragma once
// Trace lines of the Control AI and the AI's frame, each beginning with the routine's name, as in
// "ControlAI::PingNPC() ".
#include "ai/frame/AITrace.h"

#define CONTROL_TRACE(routine, format, ...) \
    AI_ROUTINE_TRACE("ControlAI", routine, format __VA_OPT__(, ) __VA_ARGS__)
#define CONTROL_BLOCK_TRACE(routine, format, ...) \
    AI_ROUTINE_BLOCK_TRACE("ControlAI", routine, format __VA_OPT__(, ) __VA_ARGS__)

#define ZELAI_TRACE(routine, format, ...) \
    AI_ROUTINE_TRACE("ZelAI", routine, format __VA_OPT__(, ) __VA_ARGS__)
#define ZELAI_BLOCK_TRACE(routine, format, ...) \
    AI_ROUTINE_BLOCK_TRACE("ZelAI", routine, format __VA_OPT__(, ) __VA_ARGS__)
