#pragma once
// Where the speech synthesiser writes its audio: three rotating buffers that the game thread
// sends to a stream sample of the mixer once per frame, so speech and game sounds share one
// output. The engine drives a small state machine (no format, format set, claimed, started) and
// gets the classic audio-destination result codes; it may call from a thread of its own, so
// every operation runs under the sink's lock.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/speech/WaveFormat.h"

namespace platform {

class SpeechAudioSink {
public:
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kNoFormat = static_cast<int32_t>(0x80040302u);
    static constexpr int32_t kAlreadyClaimed = static_cast<int32_t>(0x8004031Du);
    static constexpr int32_t kNotClaimed = static_cast<int32_t>(0x8004031Eu);
    static constexpr int32_t kAlreadyStarted = static_cast<int32_t>(0x80040320u);
    static constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
    static constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
    static constexpr size_t kBufferBytes = 44200;

    enum State { kStateNoFormat = 0, kStateFormatSet = 1, kStateClaimed = 2, kStateStarted = 3 };

    explicit SpeechAudioSink(Mixer& mixer);
    ~SpeechAudioSink();
    SpeechAudioSink(const SpeechAudioSink&) = delete;
    SpeechAudioSink& operator=(const SpeechAudioSink&) = delete;

    // 16-bit mono or stereo PCM at the mixer's rate; anything else is an invalid argument.
    int32_t WaveFormatSet(const WaveFormat* format);
    int32_t WaveFormatGet(WaveFormat* format) const;
    int32_t Claim();
    int32_t UnClaim();
    int32_t Start();
    int32_t Stop();
    // Drops the audio not yet sent and what the sample still holds.
    int32_t Flush();
    int32_t DataSet(const void* data, size_t bytes);
    int32_t FreeSpace(uint32_t* bytes) const;
    int32_t BookMark() const { return kFail; }
    // Bytes of audio played so far.
    int32_t PosnGet(uint64_t* position) const;
    // Bytes received so far.
    int32_t TotalGet(uint64_t* total) const;
    // The wall-clock time (100 ns since 1601) at which the byte at position plays.
    int32_t ToFileTime(uint64_t position, uint64_t* fileTime) const;
    // The sample's volume as a level of 0 to 0xFFFF per side (left low word, right high).
    int32_t LevelGet(uint32_t* level) const;
    int32_t LevelSet(uint32_t level);

    // Sends the current buffer to the mixer when there is audio and a free stream buffer;
    // true when it sent. Called once per frame by the game thread.
    bool TryToSendBufOut();

    int GetState() const;
    size_t CurrentCapacity() const;

private:
    struct Buffer {
        std::vector<uint8_t> bytes;  // capacity in size(), used bytes in used
        size_t used = 0;
        void Append(const uint8_t* data, size_t n);
    };

    Mixer& mixer_;
    mutable std::mutex lock_;
    SampleHandle sample_ = kNoSample;
    std::vector<Buffer> buffers_;  // three, made with the first format
    WaveFormat format_{};
    int current_ = 0;
    uint64_t received_ = 0;
    std::vector<int16_t> converted_;   // a buffer as the mixer plays it
    std::array<uint64_t, 3> marks_{};  // received at the last three sends, oldest first
    int state_ = kStateNoFormat;
    uint64_t creationFileTime_ = 0;
};

}  // namespace platform
