// Mixing 32 positioned channels for 10 s of output, against the 10 s the output lasts: the
// counter "realtime_x" says how many times faster than real time the mix runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/PcmBuffer.h"

namespace {

// Starts no device or thread, so the mix advances only when the benchmark calls Mix itself, and
// the timing holds no waiting on playback.
class PulledBackend : public platform::AudioBackend {
public:
    bool Start(platform::Mixer& /*mixer*/) override { return true; }
    void Stop() override {}
};

void MixThirtyTwoChannels(benchmark::State& state) {
    platform::Mixer mixer(std::make_unique<PulledBackend>());
    mixer.Open();
    std::vector<int16_t> tone(static_cast<size_t>(platform::Mixer::kRate) * 2);
    // A sawtooth of period 100 samples, from -15000 (i = 0) up to 14700 (i = 99), within int16_t.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
    auto pcm = std::make_shared<const platform::PcmBuffer>(std::move(tone));
    for (int i = 0; i < 32; ++i) {
        const platform::SampleHandle sample = mixer.AllocateSample();
        mixer.SetSampleData(sample, pcm);
        // Volumes run from 20 to 113 and pans from 8 to 101, so no two channels share a setting.
        mixer.SetSampleVolume(sample, 20 + 3 * i);
        mixer.SetSamplePan(sample, 8 + 3 * i);
        mixer.SetSampleLoopCount(sample, 0);
        mixer.StartSample(sample);
    }
    constexpr int kBlock = 512;
    constexpr int kFrames = platform::Mixer::kRate * 10;
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state) {
        // Blocks stay whole: where kFrames is no multiple of 512, the last one runs past it.
        for (int done = 0; done < kFrames; done += kBlock)
            mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // kIsRate divides by the measured CPU time: 50 iterations in 2 s give 250.
    state.counters["realtime_x"] = benchmark::Counter(
        10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MixThirtyTwoChannels)->Unit(benchmark::kMillisecond);

}  // namespace
