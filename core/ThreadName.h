#pragma once
// Names the calling thread for the system's process views (/proc/<pid>/task/<tid>/comm, top,
// debuggers and profilers). At most 15 characters are kept; a failure is ignored.
void SetCurrentThreadName(const char* name);
