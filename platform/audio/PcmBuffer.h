#pragma once
// Decoded sound: interleaved 16-bit stereo frames at the mixer's rate, shared by every sample
// that plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PcmBuffer {
public:
    explicit PcmBuffer(std::vector<int16_t> interleaved) : data_(std::move(interleaved)) {}

    const int16_t* Data() const { return data_.data(); }
    size_t FrameCount() const { return data_.size() / 2; }
    uint32_t LengthMs() const;

    // A WAV file image converted to the mixer's format; null with the reason in error when the
    // image is not a WAV file SDL can read.
    static std::shared_ptr<const PcmBuffer> DecodeWav(const void* image, size_t size,
                                                      std::string& error);
    // A WAV file read and converted; null with the reason in error.
    static std::shared_ptr<const PcmBuffer> LoadWav(const std::string& path, std::string& error);

private:
    std::vector<int16_t> data_;
};

}  // namespace platform
