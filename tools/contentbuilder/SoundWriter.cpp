#include "tools/contentbuilder/SoundWriter.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/ZelError.h"
#include "platform/audio/WavEncoder.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

std::string Image(const std::vector<int16_t>& samples, int channels) {
    const std::vector<uint8_t> bytes =
        platform::EncodeWav(samples.data(), samples.size(), channels, kRate);
    return std::string(bytes.begin(), bytes.end());
}

// A short mono tone gliding between two pitches, the name choosing them, with a soft start and
// end: distinct answers sound distinct.
std::vector<int16_t> Answer(const std::string& name) {
    const size_t seed = std::hash<std::string>{}(name);
    const double from = 180.0 + static_cast<double>(seed % 120);
    const double to = from * (1.1 + static_cast<double>((seed >> 8) % 40) / 100.0);
    const int frames = kRate * 6 / 10;
    std::vector<int16_t> out(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        phase += 2.0 * kPi * (from + (to - from) * t) / kRate;
        const double envelope = std::sin(kPi * t);
        out[static_cast<size_t>(i)] = static_cast<int16_t>(9000.0 * envelope * std::sin(phase));
    }
    return out;
}

// Stereo music: a slow arpeggio over a root note, four seconds.
std::vector<int16_t> Track(double root) {
    const int frames = kRate * 4;
    const double steps[] = {1.0, 1.25, 1.5, 2.0};
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        const int note = static_cast<int>(seconds * 4.0) % 4;
        const double within = std::fmod(seconds * 4.0, 1.0);
        const double tone = std::sin(2.0 * kPi * root * steps[note] * seconds);
        const double bass = std::sin(2.0 * kPi * root * 0.5 * seconds);
        const double v = 6000.0 * (1.0 - within * 0.6) * tone + 3000.0 * bass;
        out[2 * static_cast<size_t>(i)] = static_cast<int16_t>(v);
        out[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(v * 0.8);
    }
    return out;
}

}  // namespace

void SoundWriter::Write(const fs::path& data, RunFolder& out) {
    const fs::path responses = data / "files" / "AI.rsp";
    std::set<std::string> names;
    if (fs::exists(responses)) {
        std::ifstream in(responses);
        if (!in)
            throw ZelError("Can't open file for input: " + responses.string());
        const std::string key = "SOUNDRESPONSE=";
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(key, 0) == 0 && line.size() > key.size())
                names.insert(line.substr(key.size()));
        }
    }
    for (const std::string& name : names)
        out.WriteFile(name, Image(Answer(name), 1), "generated answer " + name);
    out.WriteFile("cdaudio/track01.wav", Image(Track(220.0), 2), "generated CD track 1");
    out.WriteFile("cdaudio/track02.wav", Image(Track(196.0), 2), "generated CD track 2");
}
