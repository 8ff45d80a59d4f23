// Compiled into the test programs that read room and level files without a Game: registers
// the block types of world (and stream) before main runs, as the game's start-up does for every
// layer.
#include "world/WorldBlockTypes.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterWorldBlockTypes();
    return true;
}();

}  // namespace
