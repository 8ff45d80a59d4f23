// The AI state's NPC records as read back from a file: any bytes give records or a ZelError.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ai/frame/NPCMap.h"
#include "core/ZelError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    NPCMap map;
    try {
        map.Load(in);
    } catch (const ZelError&) {
        return 0;
    }
    // Whatever loaded must walk its path safely.
    for (const auto& [id, record] : map) {
        while (record->GetNextPathVertex() != nullptr) {
        }
    }
    return 0;
}
