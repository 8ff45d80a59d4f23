#include "platform/speech/SpeechAudioSource.h"

#include <cstdio>
#include <cstdlib>

#include "core/ZelError.h"
#include "platform/speech/SdlCaptureSource.h"
#include "platform/speech/WavFileSource.h"

namespace platform {

std::unique_ptr<SpeechAudioSource> CreateSpeechAudioSource() {
    const char* wav = std::getenv("ZEL_SPEECH_INPUT_WAV");
    if (wav == nullptr || *wav == '\0')
        return std::make_unique<SdlCaptureSource>();
    try {
        return std::make_unique<WavFileSource>(wav);
    } catch (const ZelError& error) {
        // Without its input the recogniser answers that it has no microphone.
        std::fprintf(stderr, "%s\n", error.what());
        return nullptr;
    }
}

}  // namespace platform
