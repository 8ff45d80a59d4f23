/*
 * Builds a WAV image in memory, a 44-byte header followed by the samples, and can write it to a
 * file. EncodeWav sizes the image first and then fills it strictly in file order through
 * ImageWriter, whose position only moves forward.
 */
#include "platform/audio/WavEncoder.h"

#include <fstream>

namespace platform {
namespace {

// Writes little-endian fields into an image sized beforehand.
class ImageWriter {
public:
    explicit ImageWriter(std::vector<uint8_t>& image) : image_(image) {}
    void Put32(uint32_t value) { Put(value, 4); }
    void Put16(uint16_t value) { Put(value, 2); }
    void PutTag(const char* tag) {
        for (int i = 0; i < 4; ++i)
            image_[at_++] = static_cast<uint8_t>(tag[i]);
    }

private:
    // Lowest byte first on any host: 22050 is 0x5622 and is stored as 22 56. Nothing here grows
    // the image, so the puts must fit the size it was given.
    void Put(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image_[at_++] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::vector<uint8_t>& image_;
    size_t at_ = 0;
};

}  // namespace

// count is in single values, not frames. One second of stereo at 22050 Hz is 44100 values: 88200
// data bytes, an image of 88244 and a RIFF length of 88236, which leaves out the first 8 bytes.
std::vector<uint8_t> EncodeWav(const int16_t* samples, size_t count, int channels, int rate) {
    const auto dataBytes = static_cast<uint32_t>(count * sizeof(int16_t));
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> out(44 + size_t{dataBytes});
    ImageWriter writer(out);
    writer.PutTag("RIFF");
    writer.Put32(36 + dataBytes);
    writer.PutTag("WAVE");
    writer.PutTag("fmt ");
    writer.Put32(16);
    writer.Put16(1);  // PCM
    writer.Put16(static_cast<uint16_t>(channels));
    writer.Put32(static_cast<uint32_t>(rate));
    writer.Put32(static_cast<uint32_t>(rate) * blockAlign);
    writer.Put16(blockAlign);
    writer.Put16(16);
    writer.PutTag("data");
    writer.Put32(dataBytes);
    for (size_t i = 0; i < count; ++i)
        writer.Put16(static_cast<uint16_t>(samples[i]));
    return out;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels,
              int rate) {
    const std::vector<uint8_t> image = EncodeWav(samples.data(), samples.size(), channels, rate);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(image.data()),  // NOLINT: byte view
               static_cast<std::streamsize>(image.size()));
    // Closing flushes what is still buffered, so a late write error shows up in the state tested
    // next.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace platform
