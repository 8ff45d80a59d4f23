#pragma once
// The two menu sound players of the launcher.
#include <string>

// Plays a wave file on one of the two menu players; false on any error of the player.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual bool Play(const std::string& path, int player) = 0;
};
