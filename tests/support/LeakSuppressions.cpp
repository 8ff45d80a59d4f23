// The leak checks of the sanitizer builds leave out what system libraries keep until the process
// ends. One list for every test program.
extern "C" const char* __lsan_default_suppressions() {
    return
        // The desktop-bus client keeps the buffers of the session connection that SDL's window
        // and audio start-up open when a display is present.
        "leak:libdbus-1.so\n"
        // SDL keeps the state of its video and audio drivers that the bus connection holds.
        "leak:libSDL2-2.0.so\n"
        // sphinxbase's JSGF reader leaves its scanner allocated when a grammar file fails to
        // parse (the grammar-error tests read such files on purpose).
        "leak:libsphinxbase.so\n";
}
