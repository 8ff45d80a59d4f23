// Fuzzes the reading of recordings ("record.rrf"): whatever the input holds, reading yields a
// block or throws ZelError. A recording read must write itself in a form that reads back the
// same, and replay onto a queue without losing or leaking an event.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/ZelError.h"
#include "stream/BlockReader.h"
#include "stream/EventList.h"
#include "stream/EventQueue.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::string Bytes(const BlockObject& block) {
    std::ostringstream out(std::ios::binary);
    block.Write(out);
    return out.str();
}

void Exercise(EventList& list) {
    const std::string bytes = Bytes(list);
    std::istringstream in(bytes, std::ios::binary);
    BlockReader again(in, "rewritten");
    std::unique_ptr<BlockObject> copy(again.ReadObject());
    Check(copy != nullptr && copy->GetType() == kBlockEventList);
    Check(Bytes(*copy) == bytes);

    const std::size_t before = list.Size();
    EventQueue queue;
    list.Replay(queue, 1000);
    Check(queue.Size() + list.Size() == before);
    queue.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    try {
        BlockReader reader(in, "record.rrf");
        std::unique_ptr<BlockObject> block(reader.ReadObject());
        if (auto* list = dynamic_cast<EventList*>(block.get()))
            Exercise(*list);
    } catch (const ZelError&) {
    }
    return 0;
}
