#pragma once
// The launcher's menu sounds over SDL2 audio: one output opened at the first sound, each wave file
// converted to its format; a new sound replaces the one still playing.
#include <cstdint>

#include "launcher/core/SoundPlayer.h"

class SdlSoundPlayer : public SoundPlayer {
public:
    SdlSoundPlayer() = default;
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    bool Play(const std::string& path, int player) override;

private:
    bool Open();

    bool initialised_ = false;
    std::uint32_t device_ = 0;
    std::uint16_t format_ = 0;
    std::uint8_t channels_ = 0;
    int frequency_ = 0;
};
