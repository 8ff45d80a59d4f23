// sphinxbase's JSGF reader leaves its scanner allocated when a file fails to parse (the
// grammar-error tests read such files on purpose).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsphinxbase.so\n";
}
