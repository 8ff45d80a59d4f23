// SDL's audio start-up asks the desktop bus for a session when a display is present; the bus
// library keeps that connection's buffers for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}
