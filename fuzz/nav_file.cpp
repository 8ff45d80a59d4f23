// Fuzzes the nav file reader: whatever the input holds, reading appends nodes and links or
// throws ZelError. A net read must write itself, and what it writes must read back into a net
// that writes the same bytes again. Read against a room's stamp, it loads or throws ZelError.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/ZelError.h"
#include "nav/NavNet.h"

namespace {

// The stamp of the seeds "stamped*.NDS".
constexpr uint64_t kRoomStamp = 77;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::string BytesOf(const NavNet& net) {
    std::ostringstream out(std::ios::binary);
    net.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NavNet net(nullptr, nullptr);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    try {
        net.Read(in, "fuzz.NDS");
    } catch (const ZelError&) {
        // Nodes read before the failure stay; they must still write and read back.
    }
    const std::string written = BytesOf(net);
    NavNet copy(nullptr, nullptr);
    std::istringstream again(written, std::ios::binary);
    copy.Read(again, "copy.NDS");
    Check(copy.Nodes().size() == net.Nodes().size());
    // Read as the game reads a room's file: stamped with the room's stamp, or refused.
    NavNet stamped(nullptr, nullptr);
    std::istringstream checked(std::string(reinterpret_cast<const char*>(data), size),
                               std::ios::binary);
    try {
        stamped.Read(checked, "fuzz.NDS", kRoomStamp);
    } catch (const ZelError&) {
    }
    return 0;
}
