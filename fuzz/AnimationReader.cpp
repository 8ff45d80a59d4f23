// Fuzzes the reader of skinned meshes and key-frame sequences: the input is a block stream.
// Whatever it holds, reading either yields a skinned mesh or throws ZelError; a skinned mesh
// read must pose at any time, answer hit tests, and write itself in a form that reads back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/BBox.h"
#include "core/ZelError.h"
#include "render/NavParameters.h"
#include "stream/BlockReader.h"
#include "world/BoneAnim.h"
#include "world/CollisionHit.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void Exercise(BoneAnim& anim) {
    for (int32_t time : {-1000000, -1, 0, 1, 99, 450, 1000, 2147483647}) {
        anim.PoseForTest(time);
        Check(anim.DrawFrameAt(time) >= 0);
        Check(anim.TestFrameAt(time) >= 0);
        Check(anim.FrameCount() == 0 || anim.TestFrameAt(time) < anim.FrameCount());
        Vertex3 point;
        anim.NearestSegmentHit(time, {-50, -50, -50}, {50, 50, 50}, &point, nullptr, nullptr);
        CollisionHit hit;
        anim.SweptBoxHit(time, BBox(Vertex3(-1, -1, -1), Vertex3(1, 1, 1)), {3, 2, 1},
                         NavParameters{}.floorCos, hit);
    }
    std::stringstream written;
    anim.Write(written);
    BlockReader again(written, "rewritten");
    std::unique_ptr<BlockObject> copy(again.ReadObject());
    Check(copy != nullptr && copy->GetType() == anim.GetType());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only streams that begin with an animation block: sequences, skinned meshes, bones.
    if (size < 4 || data[1] != 0 || data[2] != 0 || data[3] != 0 ||
        (data[0] != 20 && data[0] != 21 && (data[0] < 25 || data[0] > 27))) {
        return 0;
    }
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    BlockReader reader(in, "fuzz.zel");
    try {
        std::unique_ptr<BlockObject> block(reader.ReadObject());
        if (auto* anim = dynamic_cast<BoneAnim*>(block.get())) {
            Exercise(*anim);
        }
    } catch (const ZelError&) {
        // Refused data is the expected outcome of most inputs.
    }
    return 0;
}
