#include "tools/contentbuilder/SoundWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ZelError.h"
#include "platform/audio/WavEncoder.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string WavImage(const std::vector<int16_t>& samples, int channels) {
    const std::vector<uint8_t> bytes =
        platform::EncodeWav(samples.data(), samples.size(), channels, kRate);
    return std::string(bytes.begin(), bytes.end());
}

size_t SoundSeed(const std::string& name) {
    return std::hash<std::string>{}(name);
}

int16_t ClipSample(double v) {
    return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
}

// A reproducible noise source, one per sound.
class SoundNoise {
public:
    explicit SoundNoise(size_t seed) : state_(static_cast<uint32_t>(seed) | 1u) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state_;
};

// A tone gliding from one pitch to another over ms, shaped by an envelope of t in 0..1.
std::vector<int16_t> Glide(double from, double to, int ms, double level,
                           const std::function<double(double)>& envelope) {
    const int frames = kRate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        phase += 2.0 * kPi * (from + (to - from) * t) / kRate;
        out[static_cast<size_t>(i)] = ClipSample(level * envelope(t) * std::sin(phase));
    }
    return out;
}

// A short mono tone gliding between two pitches, the name choosing them, with a soft start and
// end: distinct answers sound distinct.
std::vector<int16_t> Voice(const std::string& name) {
    const size_t seed = SoundSeed(name);
    const double from = 180.0 + static_cast<double>(seed % 120);
    const double to = from * (1.1 + static_cast<double>((seed >> 8) % 40) / 100.0);
    return Glide(from, to, 600, 9000.0, [](double t) { return std::sin(kPi * t); });
}

// SoundNoise through a one-pole low-pass (smoothing 0..1: higher is darker), shaped by an envelope.
std::vector<int16_t> Rumble(const std::string& name, int ms, double smoothing, double level,
                            const std::function<double(double)>& envelope) {
    SoundNoise noise(SoundSeed(name));
    const int frames = kRate * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(frames));
    double low = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        low = low * smoothing + noise.Next() * (1.0 - smoothing);
        out[static_cast<size_t>(i)] = ClipSample(level * envelope(t) * low);
    }
    return out;
}

// A loop of three seconds whose ends meet: a mains hum for names with "hum", else wind (noise
// whose loudness swells slowly).
std::vector<int16_t> Ambience(const std::string& name) {
    const int frames = kRate * 3;
    std::vector<int16_t> out(static_cast<size_t>(frames));
    if (name.find("hum") != std::string::npos) {
        for (int i = 0; i < frames; ++i) {
            const double s = static_cast<double>(i) / kRate;
            // 60 Hz and its harmonics complete whole cycles in three seconds.
            out[static_cast<size_t>(i)] = ClipSample(3000.0 * std::sin(2.0 * kPi * 60.0 * s) +
                                                     2000.0 * std::sin(2.0 * kPi * 120.0 * s) +
                                                     800.0 * std::sin(2.0 * kPi * 180.0 * s));
        }
        return out;
    }
    SoundNoise noise(SoundSeed(name));
    double low = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        low = low * 0.97 + noise.Next() * 0.03;
        const double swell = 0.6 + 0.4 * std::sin(2.0 * kPi * t);
        out[static_cast<size_t>(i)] = ClipSample(30000.0 * swell * low);
    }
    // A short cross-fade of the end into the start hides the seam of the loop.
    const int fade = kRate / 20;
    for (int i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        auto& head = out[static_cast<size_t>(i)];
        const int16_t tail = out[static_cast<size_t>(frames - fade + i)];
        head = ClipSample(head * w + tail * (1.0 - w));
    }
    return out;
}

std::vector<int16_t> Generate(SoundWriter::Kind kind, const std::string& name) {
    using Kind = SoundWriter::Kind;
    const auto decay = [](double rate) { return [rate](double t) { return std::exp(-rate * t); }; };
    switch (kind) {
        case Kind::kVoice:
            return Voice(name);
        case Kind::kAmbience:
            return Ambience(name);
        case Kind::kShot:  // a falling zap
            return Glide(2200.0, 300.0, 220, 14000.0, decay(4.0));
        case Kind::kRicochet:  // a rising whine
            return Glide(900.0, 2600.0, 300, 9000.0, [](double t) { return std::sin(kPi * t); });
        case Kind::kImpact:  // a bright burst
            return Rumble(name, 150, 0.2, 16000.0, decay(6.0));
        case Kind::kArrival:  // a soft thud
            return Rumble(name, 180, 0.9, 24000.0, decay(8.0));
        case Kind::kAnimation:  // a door or weapon moving: a dull rumble with a soft start
            return Rumble(name, 600, 0.95, 40000.0, [](double t) { return std::sin(kPi * t); });
    }
    return {};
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

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Reads the sound names of one ini-like file: the kind of a key is asked of `kindOf` with the
// lower-cased section and key; names are kept lower-cased, as the game matches them.
void Scan(
    const fs::path& file,
    const std::function<bool(const std::string&, const std::string&, SoundWriter::Kind&)>& kindOf,
    std::map<std::string, SoundWriter::Kind>& names) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ZelError("Can't open file for input: " + file.string());
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            section = Lower(line.substr(1, line.find(']') - 1));
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals + 1 == line.size())
            continue;
        SoundWriter::Kind kind;
        if (kindOf(section, Lower(line.substr(0, equals)), kind))
            names.emplace(Lower(line.substr(equals + 1)), kind);
    }
}

std::string Extension(const fs::path& file) {
    return Lower(file.extension().string());
}

}  // namespace

std::map<std::string, SoundWriter::Kind> SoundWriter::NamedSounds(const fs::path& folder) {
    std::map<std::string, Kind> names;
    if (!fs::is_directory(folder))
        return names;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // In name order, so that a sound named twice always takes the kind of the same use.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string extension = Extension(file);
        if (extension == ".rof") {
            Scan(
                file,
                [](const std::string& section, const std::string& key, Kind& kind) {
                    if (section == "sounds") {
                        const std::pair<const char*, Kind> keys[] = {{"arrive", Kind::kArrival},
                                                                     {"shoot", Kind::kShot},
                                                                     {"ricochet", Kind::kRicochet},
                                                                     {"impact", Kind::kImpact}};
                        for (const auto& [name, k] : keys) {
                            if (key == name) {
                                kind = k;
                                return true;
                            }
                        }
                        return false;
                    }
                    kind = Kind::kAnimation;
                    return AllDigits(section) && key == "sound";
                },
                names);
        } else if (extension == ".lev") {
            Scan(
                file,
                [](const std::string& section, const std::string& key, Kind& kind) {
                    kind = Kind::kAmbience;
                    return section.rfind("room", 0) == 0 && key == "ambientsound";
                },
                names);
        } else if (extension == ".rai" || Lower(file.filename().string()) == "ai.rsp") {
            Scan(
                file,
                [](const std::string& /*section*/, const std::string& key, Kind& kind) {
                    kind = Kind::kVoice;
                    return key == "soundnick" || key == "soundresponse";
                },
                names);
        }
    }
    return names;
}

void SoundWriter::Write(const fs::path& data, RunFolder& out) {
    // What the earlier writers put in the run folder, and the shipped files of the data folder
    // (also when they are not copied).
    std::map<std::string, Kind> names = NamedSounds(out.Staging());
    for (const auto& [name, kind] : NamedSounds(data / "files"))
        names.emplace(name, kind);
    for (const auto& [name, kind] : names) {
        if (!out.Has(name))
            out.WriteFile(name, WavImage(Generate(kind, name), 1), "generated sound " + name);
    }
    out.WriteFile("cdaudio/track01.wav", WavImage(Track(220.0), 2), "generated CD track 1");
    out.WriteFile("cdaudio/track02.wav", WavImage(Track(196.0), 2), "generated CD track 2");
}
