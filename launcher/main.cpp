// Entry of the launcher.
#include <cstdio>

int main() {
    std::puts("launcher: not built yet");
    return 0;
}
