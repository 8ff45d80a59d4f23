/*
 * Takes audio bytes from a speech engine, gathers them in the current buffer and passes that
 * buffer, converted to 16-bit at the mixer's rate, to a mixer stream sample. WaveFormatSet must
 * come first, as it obtains the sample and the buffers; Claim then opens the way for DataSet and
 * Start. TryToSendBufOut moves filled buffers on and records the received count at each send, and
 * PosnGet combines those marks with the mixer's progress to tell how far playback has come.
 */
#include "platform/speech/SpeechAudioSink.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/speech/PcmConversion.h"

namespace platform {
namespace {

// 100 ns intervals from 1601 to 1970.
constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

// The system clock counts from 1970, so the nanoseconds are cut to 100 ns ticks and moved to the
// 1601 start.
uint64_t NowAsFileTime() {
    using namespace std::chrono;
    const auto ticks =
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return kFileTimeOfUnixEpoch + static_cast<uint64_t>(ticks);
}

}  // namespace

void SpeechAudioSink::Buffer::Append(const uint8_t* data, size_t n) {
    size_t capacity = bytes.size();
    // Doubling needs a capacity above zero to end, which WaveFormatSet provides. With 40000 of
    // 44200 bytes used, adding 60000 grows the buffer to 88400 and then 176800.
    while (used + n > capacity)
        capacity *= 2;
    bytes.resize(capacity);
    std::memcpy(bytes.data() + used, data, n);
    used += n;
}

SpeechAudioSink::SpeechAudioSink(Mixer& mixer)
    : mixer_(mixer), creationFileTime_(NowAsFileTime()) {}

SpeechAudioSink::~SpeechAudioSink() {
    mixer_.ReleaseSample(sample_);
}

int32_t SpeechAudioSink::WaveFormatSet(const WaveFormat* format) {
    std::lock_guard<std::mutex> hold(lock_);
    // Any PCM the sink can make 16-bit audio at the mixer's rate of (TryToSendBufOut).
    if (format == nullptr || !ConvertiblePcm(*format))
        return kInvalidArgument;
    // The sample and buffers are made once and kept when a later call changes the format.
    if (sample_ == kNoSample) {
        sample_ = mixer_.AllocateSample();
        if (sample_ == kNoSample)
            return kFail;
    }
    if (buffers_.empty()) {
        current_ = 0;
        buffers_.resize(3);
        for (Buffer& buffer : buffers_)
            buffer.bytes.resize(kBufferBytes);
    }
    mixer_.SetSampleStream(sample_, format->channels);
    mixer_.StartSample(sample_);
    format_ = *format;
    // A new format also ends any claim, so the engine must call Claim again before DataSet.
    state_ = kStateFormatSet;
    return kOk;
}

int32_t SpeechAudioSink::WaveFormatGet(WaveFormat* format) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (format == nullptr)
        return kInvalidArgument;
    if (state_ == kStateNoFormat)
        return kNoFormat;
    *format = format_;
    return kOk;
}

int32_t SpeechAudioSink::Claim() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // A started sink counts as claimed too.
    if (state_ != kStateFormatSet)
        return kAlreadyClaimed;
    state_ = kStateClaimed;
    return kOk;
}

int32_t SpeechAudioSink::UnClaim() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == kStateNoFormat)
        return kNoFormat;
    if (state_ != kStateClaimed && state_ != kStateStarted)
        return kNotClaimed;
    // A started sink can be released without a Stop first.
    state_ = kStateFormatSet;
    return kOk;
}

int32_t SpeechAudioSink::Start() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ == kStateNoFormat)
            return kNoFormat;
        if (state_ == kStateStarted)
            return kAlreadyStarted;
        if (state_ == kStateFormatSet)
            return kNotClaimed;
    }
    // Called between the two locked sections because it takes lock_ itself, and a std::mutex must
    // not be locked twice by one thread.
    TryToSendBufOut();
    std::lock_guard<std::mutex> hold(lock_);
    state_ = kStateStarted;
    return kOk;
}

int32_t SpeechAudioSink::Stop() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // Stopping a sink that is only claimed succeeds and changes nothing. The claim survives a
    // stop, so Start can follow directly.
    if (state_ == kStateStarted) {
        mixer_.EndSample(sample_);
        state_ = kStateClaimed;
    }
    return kOk;
}

int32_t SpeechAudioSink::Flush() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // The other two buffers need no reset, since TryToSendBufOut empties each one as it moves to
    // it.
    current_ = 0;
    buffers_[0].used = 0;
    mixer_.EndSample(sample_);
    return kOk;
}

int32_t SpeechAudioSink::DataSet(const void* data, size_t bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    if (data == nullptr)
        return kInvalidArgument;
    if (state_ == kStateNoFormat)
        return kNoFormat;
    if (state_ == kStateFormatSet)
        return kNotClaimed;
    // Data is accepted from the claim on, so a buffer can be filled before Start.
    buffers_[static_cast<size_t>(current_)].Append(static_cast<const uint8_t*>(data), bytes);
    received_ += bytes;
    return kOk;
}

int32_t SpeechAudioSink::FreeSpace(uint32_t* bytes) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (bytes == nullptr)
        return kInvalidArgument;
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // This is the room left before the buffer grows, not a limit: DataSet also takes more than
    // this.
    const Buffer& buffer = buffers_[static_cast<size_t>(current_)];
    *bytes = static_cast<uint32_t>(buffer.bytes.size() - buffer.used);
    return kOk;
}

bool SpeechAudioSink::TryToSendBufOut() {
    std::lock_guard<std::mutex> hold(lock_);
    // Before the engine has set a format there are no buffers and no sample: no data.
    if (buffers_.empty() || sample_ == kNoSample)
        return false;
    Buffer& buffer = buffers_[static_cast<size_t>(current_)];
    if (buffer.used == 0)
        return false;
    const int ready = mixer_.SampleBufferReady(sample_);
    // With no stream buffer free the audio stays where it is, and DataSet keeps adding to it until
    // a later call can send.
    if (ready < 0)
        return false;
    // A stream ended by Stop or Flush plays again with its next load.
    std::lock_guard<std::recursive_mutex> mix(mixer_.Mutex());
    ToRate16(buffer.bytes.data(), buffer.used, format_, Mixer::kRate, converted_);
    // The size is in bytes, two for each converted sample.
    mixer_.LoadSampleBuffer(sample_, ready, converted_.data(), converted_.size() * 2);
    if (mixer_.Status(sample_) != SampleStatus::kPlaying)
        mixer_.StartSample(sample_);
    current_ = (current_ + 1) % 3;
    buffers_[static_cast<size_t>(current_)].used = 0;
    // After sends of 1000, 500 and 700 bytes the marks are 1000, 1500 and 2200. Each mark is the
    // end of one send and so the start of the next, which is how PosnGet uses them.
    marks_[0] = marks_[1];
    marks_[1] = marks_[2];
    marks_[2] = received_;
    return true;
}

int32_t SpeechAudioSink::PosnGet(uint64_t* position) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (position == nullptr)
        return kInvalidArgument;
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // The mixer stays locked so that queue length, position and status belong to the same moment.
    // Here and in TryToSendBufOut lock_ is taken before the mixer's mutex; the opposite order
    // elsewhere could deadlock.
    std::lock_guard<std::recursive_mutex> mix(mixer_.Mutex());
    // For 8-bit audio at half the mixer's rate, 4000 mixer bytes become 1000 engine bytes.
    // Multiplying before dividing keeps the integer result from being cut to zero.
    const int queued = mixer_.StreamQueued(sample_);
    // The mixer counts bytes of its own 16-bit audio; positions count the engine's bytes.
    const uint64_t p = mixer_.SamplePosition(sample_) * format_.samplesPerSec *
                       (format_.bitsPerSample / 8) / (static_cast<uint64_t>(Mixer::kRate) * 2);
    if (mixer_.Status(sample_) != SampleStatus::kPlaying || queued == 0)
        *position = marks_[2];  // everything sent has played
    else if (queued == 2)
        *position = marks_[0] + p;  // the older of the last two sends plays
    else
        *position = marks_[1] + p;
    return kOk;
}

int32_t SpeechAudioSink::TotalGet(uint64_t* total) const {
    // Works without a format as well; the total is zero until DataSet has taken bytes.
    std::lock_guard<std::mutex> hold(lock_);
    if (total == nullptr)
        return kInvalidArgument;
    *total = received_;
    return kOk;
}

int32_t SpeechAudioSink::ToFileTime(uint64_t position, uint64_t* fileTime) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (fileTime == nullptr)
        return kInvalidArgument;
    // Without a format there is no byte rate to divide by.
    if (state_ == kStateNoFormat || format_.avgBytesPerSec == 0)
        return kNoFormat;
    // Time runs from the sink's creation. At 44100 bytes per second, position 22050 is 500 ms, or
    // 5000000 ticks, after it.
    const uint64_t ms = position * 1000 / format_.avgBytesPerSec;
    *fileTime = creationFileTime_ + ms * 10000;
    return kOk;
}

int32_t SpeechAudioSink::LevelGet(uint32_t* level) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (level == nullptr)
        return kInvalidArgument;
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // Volume 127 becomes 0xFFFF, and both sides get the same value because the sample has one
    // volume.
    const auto side = static_cast<uint32_t>(mixer_.SampleVolume(sample_) * 0xFFFF / 127);
    *level = side | (side << 16);
    return kOk;
}

int32_t SpeechAudioSink::LevelSet(uint32_t level) {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == kStateNoFormat)
        return kNoFormat;
    // The louder side decides the single volume: 0x4000FFFF has a right side of 0x4000 and a left
    // of 0xFFFF, and sets 127.
    const uint32_t side = std::max(level & 0xFFFFu, level >> 16);
    mixer_.SetSampleVolume(sample_, static_cast<int>(side * 127 / 0xFFFF));
    return kOk;
}

int SpeechAudioSink::GetState() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

size_t SpeechAudioSink::CurrentCapacity() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Zero until the first format has made the buffers; afterwards it shows any growth by Append.
    return buffers_.empty() ? 0 : buffers_[static_cast<size_t>(current_)].bytes.size();
}

}  // namespace platform
