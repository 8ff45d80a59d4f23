#pragma once
// Trace lines of the movement behaviours: each begins with the behaviour's own name, as in
// "CommandAI::MoveToDest() ".
#include "ai/frame/AITrace.h"

#define TACTICS_TRACE(routine, format, ...) \
    AI_TRACE("CommandAI::" routine "() " format __VA_OPT__(, ) __VA_ARGS__)

// The same for a routine whose name is known only at run time (a C string).
#define TACTICS_TRACE_AS(routine, format, ...) \
    AI_TRACE("CommandAI::%s() " format, routine __VA_OPT__(, ) __VA_ARGS__)

// A name for a trace's %s: empty for none.
inline const char* TraceName(const char* name) {
    return name != nullptr ? name : "";
}

// A Vertex3 as three printf doubles.
#define TACTICS_XYZ(v) \
    static_cast<double>((v).x), static_cast<double>((v).y), static_cast<double>((v).z)
