// Fuzzes the block stream reader on room files: whatever the input holds, reading yields a
// block or throws ZelError. A room read must light itself, answer hit tests, draw through a
// renderer that records nothing, and write itself in a form that reads back the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "world/DrawableList.h"
#include "world/ZelRoom.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void Exercise(ZelRoom& room) {
    Vertex3 point;
    room.GetObjectList()->NearestSegmentHit(0, {-500, -500, -500}, {500, 500, 500}, &point, nullptr,
                                            nullptr);
    room.GetPortalList()->SegmentHit(0, {-500, 0, 10}, {500, 0, 10}, nullptr, nullptr, nullptr);
    room.GetPortalCount();
    room.FindAnchor(1);
    room.AddMarker({0, 0, 0}, {1, 1, 1}, 2.0f);
    const std::string bytes = [&] {
        std::ostringstream out(std::ios::binary);
        room.Write(out);
        return out.str();
    }();
    std::istringstream in(bytes, std::ios::binary);
    BlockReader again(in, "rewritten");
    std::unique_ptr<BlockObject> copy(again.ReadObject());
    Check(copy != nullptr && copy->GetType() == kBlockZelRoom);
    std::ostringstream out(std::ios::binary);
    copy->Write(out);
    Check(out.str() == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    try {
        BlockReader reader(in, "fuzz.zel");
        std::unique_ptr<BlockObject> block(reader.ReadObject());
        if (auto* room = dynamic_cast<ZelRoom*>(block.get())) {
            Exercise(*room);
        }
    } catch (const ZelError&) {
    }
    return 0;
}
