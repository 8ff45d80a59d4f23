// The AI library's three exported entry points.
#include <cstdint>

class CAIMessage;
struct GameCallbackTable;

extern "C" {

// C linkage keeps the three names unmangled for lookup by name, and default visibility exports
// them even from a build that hides symbols.
__attribute__((visibility("default"))) uintptr_t InitAI(uintptr_t, const GameCallbackTable*, int,
                                                        int) {
    return 0;
}

__attribute__((visibility("default"))) long ReceiveMessage(uintptr_t, CAIMessage*) { return 0; }

__attribute__((visibility("default"))) void CloseAI(uintptr_t, int) {}
}
