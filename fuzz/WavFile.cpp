// Fuzzes the WAV files the sound manager reads: whatever a file holds, it is decoded to the
// mixer's format or refused with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/PcmBuffer.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string error;
    const auto pcm = platform::PcmBuffer::DecodeWav(data, size, error);
    if (pcm == nullptr) {
        Check(!error.empty());
        return 0;
    }
    // Whole stereo frames; the length in time follows from them.
    const std::size_t frames = pcm->FrameCount();
    if (frames > 0) {
        Check(pcm->Data() != nullptr);
        Check(pcm->Data()[2 * frames - 1] == pcm->Data()[2 * frames - 1]);
    }
    pcm->LengthMs();
    return 0;
}
