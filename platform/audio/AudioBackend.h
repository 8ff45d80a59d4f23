#pragma once
// Where the mixer's output goes: a device that pulls mixed frames from its own thread, or a test
// backend whose owner pulls them by hand.

namespace platform {

class Mixer;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Opens the output and starts calling mixer.Mix; false when no output can be opened.
    virtual bool Start(Mixer& mixer) = 0;
    // Stops the calls and closes the output. Never called with the mixer's lock held.
    virtual void Stop() = 0;
};

}  // namespace platform
