// Recognising the test order "bravo, hit the dirt" (espeak-ng's US voice) with the shipped
// voice-order grammar, against the length of the phrase: from the microphone going on to the
// phrase posted, with the audio handed over as fast as the engine takes it. The engine waits
// for 0.2 s of silence after a whole phrase before it ends it; that silence is heard too. The
// counter "realtime_x" says how many times faster than the phrase lasts it is recognised. And
// how long the recogniser takes to start with that grammar.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/WavFileSource.h"
#include "tests/speech/SpeechFixtures.h"
#include "tools/contentbuilder/GrammarWriter.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void RecogniseTheTestOrder(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("speech-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string wav = speechtest::SpeakToWav("bravo, hit the dirt", folder / "o.wav");
    {
        RunFolder run(folder / "run");
        GrammarWriter().Write(ZEL_SOURCE_DIR "/data", run);
        run.Commit();
    }
    const std::vector<int16_t> phrase = platform::WavFileSource(wav).Samples();
    speechtest::Notifications notes;
    platform::PocketSphinxEngine engine(platform::PocketSphinxEngine::kModelFolder,
                                        std::make_unique<speechtest::ImmediateSource>(phrase));
    platform::SmMessage message;
    if (!speechtest::ListenForOrders(engine, "voiceorders",
                                     (folder / "run" / GrammarWriter::kGrammar).string(), notes)) {
        state.SkipWithError("the engine could not be set up");
        return;
    }
    bool right = true;
    for (auto _ : state) {
        engine.SmMicOn();
        engine.SmRecognizeNextWord();
        const std::optional<int64_t> note = notes.Next(30s);
        engine.SmMicOff();
        if (!note || engine.SmReceiveMsg(*note, message) != 0) {
            state.SkipWithError("nothing was recognised");
            break;
        }
        right = right && message.firmWords == std::vector<std::string>{"Bravo", "hit_the_dirt"};
    }
    const double seconds = static_cast<double>(phrase.size()) / platform::SpeechAudioSource::kRate;
    state.counters["phrase_s"] = seconds;
    state.counters["recognised_right"] = right ? 1 : 0;
    state.counters["realtime_x"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine.SmDisconnect();
    fs::remove_all(folder);
}
BENCHMARK(RecogniseTheTestOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starting the recogniser at level load: its decoders made from the model, the shipped grammar
// compiled into each of them with its pronunciations, and the vocabulary enabled.
void OpenTheRecogniser(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("speech-open-bench-" + std::to_string(::getpid()));
    {
        RunFolder run(folder / "run");
        GrammarWriter().Write(ZEL_SOURCE_DIR "/data", run);
        run.Commit();
    }
    const std::string grammar = (folder / "run" / GrammarWriter::kGrammar).string();
    for (auto _ : state) {
        auto engine = std::make_unique<platform::PocketSphinxEngine>(
            platform::PocketSphinxEngine::kModelFolder, nullptr);
        if (engine->SmOpen() != 0 || engine->SmDefineGrammar("voiceorders", grammar) != 0 ||
            engine->SmEnableVocab("voiceorders") != 0) {
            state.SkipWithError("the engine could not be set up");
            break;
        }
        state.PauseTiming();  // its closing is not counted
        engine.reset();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}
BENCHMARK(OpenTheRecogniser)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
