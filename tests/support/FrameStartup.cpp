// Compiled into the test programs that run events of the frame and the layers below it without
// a Game: registers the block types of frame, link, actors and world before main runs, as the
// game's start-up does (the game's HUD maker is not registered).
#include "frame/FrameBlockTypes.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterFrameBlockTypes();
    return true;
}();

}  // namespace
