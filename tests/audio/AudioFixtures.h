#pragma once
// Fixtures of the sound tests: a backend that never plays (the test pulls the frames by hand,
// which is the mixer's clock) and constant-level sounds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/PcmBuffer.h"

namespace audiotest {

class FakeBackend : public platform::AudioBackend {
public:
    explicit FakeBackend(bool opens = true) : opens_(opens) {}
    bool Start(platform::Mixer& /*mixer*/) override { return opens_; }
    void Stop() override {}

private:
    bool opens_;
};

inline std::unique_ptr<platform::Mixer> MakeMixer() {
    auto mixer = std::make_unique<platform::Mixer>(std::make_unique<FakeBackend>());
    mixer->Open();
    return mixer;
}

// frames of a constant level on both sides.
inline std::shared_ptr<const platform::PcmBuffer> Constant(size_t frames, int16_t level) {
    return std::make_shared<const platform::PcmBuffer>(std::vector<int16_t>(frames * 2, level));
}

// Mixes frames and returns the output.
inline std::vector<int16_t> Pull(platform::Mixer& mixer, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

}  // namespace audiotest
