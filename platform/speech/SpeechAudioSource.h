#pragma once
// Where the recogniser hears from: 16 kHz mono 16-bit audio, the microphone (SdlCaptureSource)
// or a WAV file played in its place (WavFileSource). Start and Stop run on the thread that
// switches the microphone; Read runs on the recognition thread.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class SpeechAudioSource {
public:
    static constexpr int kRate = 16000;

    virtual ~SpeechAudioSource() = default;

    // Microphone on: audio from now on. False when the device cannot be opened.
    virtual bool Start() = 0;
    // Microphone off: what was not read yet is dropped.
    virtual void Stop() = 0;
    // Up to max samples heard since Start, waiting at most about maxWaitMs for them; 0 when none
    // came in that time.
    virtual size_t Read(int16_t* out, size_t max, int maxWaitMs) = 0;
};

// The game's source: the WAV file named by ZEL_SPEECH_INPUT_WAV when that is set, else the
// default SDL capture device.
std::unique_ptr<SpeechAudioSource> CreateSpeechAudioSource();

}  // namespace platform
