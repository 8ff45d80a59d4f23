// Fuzzes the floor file reader: whatever follows a stamp that stands for the room, reading gives
// the room floors or throws ZelError and leaves the room as it was. Floors read answer height and
// walk queries without a crash, and write bytes that read back into the same bytes.
//
// The room is a box room whose floor builds one polygon; the input is the file after its stamp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/ZelError.h"
#include "fuzz/FuzzInput.h"
#include "stream/BlockObject.h"
#include "tests/support/RoomFixtures.h"
#include "world/FloorFile.h"
#include "world/RoomFloors.h"
#include "world/ZelRoom.h"

namespace {

using fuzzinput::Check;

constexpr float kFloorCosine = 0.8660254f;  // 30 degrees

// The tag and the stamp of a floor file for `room`.
std::string Header(const ZelRoom& room) {
    std::ostringstream written(std::ios::binary);
    FloorFile::Write(written, room, kFloorCosine);
    return written.str().substr(0, 12);
}

std::string BytesOf(const ZelRoom& room) {
    std::ostringstream out(std::ios::binary);
    FloorFile::Write(out, room, kFloorCosine);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<ZelRoom> room = roomfix::BoxRoom(roomfix::BoxRoomPlan{});
    std::istringstream in(Header(*room) + std::string(reinterpret_cast<const char*>(data), size),
                          std::ios::binary);
    bool read = false;
    try {
        read = FloorFile::Read(in, "fuzz.FLR", *room, kFloorCosine);
    } catch (const ZelError&) {
        Check(!room->HasFloorPolygons());
        return 0;
    }
    Check(read);
    float heights[RoomFloors::kHeightBufferSize];
    for (const Vertex3& p : {Vertex3(0, 0, 0), Vertex3(50, 50, 1), Vertex3(-1e30f, 3, 0)}) {
        room->GetFloorHeights(p, heights);
        Check(heights[0] >= 0.0f && heights[0] <= RoomFloors::kMaxHeights);
    }
    room->FloorPathClear(Vertex3(10, 10, 0), Vertex3(150, 170, 0), 7.0f, 4.0f);
    const std::string written = BytesOf(*room);
    const std::unique_ptr<ZelRoom> copy = roomfix::BoxRoom(roomfix::BoxRoomPlan{});
    std::istringstream again(written, std::ios::binary);
    Check(FloorFile::Read(again, "copy.FLR", *copy, kFloorCosine));
    Check(BytesOf(*copy) == written);
    return 0;
}
