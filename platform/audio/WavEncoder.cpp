#include "platform/audio/WavEncoder.h"

#include <fstream>

namespace platform {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> EncodeWav(const int16_t* samples, size_t count, int channels, int rate) {
    const auto dataBytes = static_cast<uint32_t>(count * sizeof(int16_t));
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (size_t i = 0; i < count; ++i)
        Put16(out, static_cast<uint16_t>(samples[i]));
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
    file.close();
    return static_cast<bool>(file);
}

}  // namespace platform
