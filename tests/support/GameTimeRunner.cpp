#include "tests/support/GameTimeRunner.h"

#include <algorithm>

#include "frame/DueEvents.h"
#include "frame/Game.h"

namespace testsupport {

int RunGameTimeFrame(Game& game, int32_t now) {
    game.Clock().SetFrameTime(now);
    return RunDueGameTimeEvents(game, now);
}

int RunGameTimeUntil(Game& game, int32_t until) {
    int count = 0;
    for (int32_t now = std::min(game.Clock().GetFrameTime(), until); now <= until; ++now)
        count += RunGameTimeFrame(game, now);
    return count;
}

int RunRealTimeUntil(Game& game, int32_t now) {
    return RunDueRealTimeEvents(game.RealTimeQueue(), now);
}

}  // namespace testsupport
