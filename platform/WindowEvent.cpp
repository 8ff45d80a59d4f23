/*
 * Scales a client pixel to fractions and flips y: in a 640 by 480 area, (160, 120) gives (0.25,
 * 0.75).
 */
#include "platform/WindowEvent.h"

namespace platform {

std::optional<MouseMove> MouseMoveInClient(int x, int y, int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0)
        return std::nullopt;
    const float width = static_cast<float>(clientWidth);
    const float height = static_cast<float>(clientHeight);
    return MouseMove{static_cast<float>(x) / width, 1.0f - static_cast<float>(y) / height};
}

}  // namespace platform
