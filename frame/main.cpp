// Entry of the game program.
#include <cstdio>

int main() {
    std::puts("zel: the game program is not built yet");
    return 0;
}
