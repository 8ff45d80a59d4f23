// Writes the playable run folder from the text sources under data/.
#include <cstdio>

int main() {
    std::puts("contentbuilder: not built yet");
    return 0;
}
