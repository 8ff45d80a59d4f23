// Compiled into every program built on the game layers (the game, its tools, tests, fuzzers and
// benchmarks): registers the block types of every layer before `main` runs, so that any block
// stream the program reads knows them, and the user interface's HUD maker.
#include "frame/FrameBlockTypes.h"
#include "frame/HudMaker.h"
#include "ui/DisplayManager.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterFrameBlockTypes();
    HudMaker::Register(&DisplayManager::Make);
    return true;
}();

}  // namespace
