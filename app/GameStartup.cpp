// Compiled into every program built on the game layers (the game, its tools, tests, fuzzers and
// benchmarks): registers the block types of every layer before `main` runs, so that any block
// stream the program reads knows them.
#include "frame/FrameBlockTypes.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterFrameBlockTypes();
    return true;
}();

}  // namespace
