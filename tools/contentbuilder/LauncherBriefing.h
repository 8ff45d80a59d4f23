#pragma once
// The launcher's briefing of a mission, written from what the mission's AI file sets: the
// player's squad and team, the other sides, every side's objectives with their rooms, and the
// room the player starts in, named as the level names its rooms.
#include <string>

struct LevelPlan;

class LauncherBriefing {
public:
    static std::string Text(const std::string& title, const std::string& missionText,
                            const LevelPlan& level);
};
