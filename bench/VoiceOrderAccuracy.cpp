// How well voice orders are heard: orders the shipped grammar allows, each said by espeak-ng in
// ten ways (voices, speeds, white noise, the phrase run together), heard by the game's engine
// with the content builder's grammar and pronunciations, as ZEL_SPEECH_INPUT_WAV hands a spoken
// file to it. An order is right when every word comes back with exactly its annotation. Printed
// per way of saying it: right, wrong, wrong without the doubt flag, nothing heard; and the time
// from the end of speech to the message, with the audio from there on handed over in real time
// as a microphone does (run it in a Release build).
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/audio/WavEncoder.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/WavFileSource.h"
#include "tests/speech/SpeechFixtures.h"
#include "tools/contentbuilder/GrammarWriter.h"
#include "tools/contentbuilder/RunFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Order {
    const char* said;      // as espeak-ng says it, commas where a speaker pauses
    const char* expected;  // word:annotation, blank-separated
};

// Call signs of both rosters (the squad and the call sign "Alpha" share a name, so it is left
// out), two receivers, squads, the player's-men names, "me", rooms, stances, formations, goals,
// objects and the optional "over".
const Order kOrders[] = {
    {"Bravo, hit the dirt", "Bravo:character_id hit_the_dirt:stance_command"},
    {"Xray, go to north", "Xray:character_id go_to:moveto_command north:room_id"},
    {"Raven and Mako, go to hall",
     "Raven:character_id and:coma_separator Mako:character_id go_to:moveto_command hall:room_id"},
    {"Charlie, kneel", "Charlie:character_id kneel:stance_command"},
    {"Yankee, crawl", "Yankee:character_id crawl:stance_command"},
    {"Hawk, move to armory", "Hawk:character_id move_to:moveto_command armory:room_id"},
    {"Viper, attack reactor", "Viper:character_id attack:attack_goal reactor:room_id"},
    {"Falcon, defend entrance", "Falcon:character_id defend:defend_goal entrance:room_id"},
    {"Jackal and Cobra, attack tower",
     "Jackal:character_id and:coma_separator Cobra:character_id attack:attack_goal "
     "tower:room_id"},
    {"Wolf, shoot Hyena", "Wolf:character_id shoot:shoot_command Hyena:character_id"},
    {"Bandit, wedge", "Bandit:squad_id wedge:formation_command"},
    {"Sweeper, column", "Sweeper:squad_id column:formation_command"},
    {"Dana Kessler, stand", "Dana_Kessler:character_id stand:stance_command"},
    {"Mamba, seek and destroy depot",
     "Mamba:character_id seek_and_destroy:seekdestroy_goal depot:room_id"},
    {"Jaguar, infiltrate village",
     "Jaguar:character_id infiltrate:infiltrate_goal village:room_id"},
    {"Vulture, go to crater", "Vulture:character_id go_to:moveto_command crater:room_id"},
    {"Men, echelon right", "men:receiver_id echelon_right:formation_command"},
    {"Everybody, hit the dirt", "everybody:receiver_id hit_the_dirt:stance_command"},
    {"Squad, skirmish left", "squad:receiver_id skirmish_left:formation_command"},
    {"All units, move to jungle", "all_units:receiver_id move_to:moveto_command jungle:room_id"},
    {"Hawk, to all teams, defend core",
     "Hawk:speaker_id to_all_teams:receiver_team defend:defend_goal core:room_id"},
    {"Xray and Yankee, capture site",
     "Xray:character_id and:coma_separator Yankee:character_id capture:capture_goal "
     "site:room_id"},
    {"Charlie, destroy generator",
     "Charlie:character_id destroy:destroy_goal generator:object_thing"},
    {"Raven, get crate", "Raven:character_id get:getitem_goal crate:object_thing"},
    {"Mako, enter cargo", "Mako:character_id enter:enterarea_goal cargo:room_id"},
    {"Cobra, as you were", "Cobra:character_id as_you_were:reset_goal"},
    {"Scorpion, escort me", "Scorpion:character_id escort:escort_goal me:indirect_id"},
    {"Everyone, formation", "everyone:receiver_id formation:formation_command"},
    {"Falcon, over, go to yard",
     "Falcon:character_id over:colon_separator go_to:moveto_command yard:room_id"},
    {"Team, go to server", "team:receiver_id go_to:moveto_command server:room_id"},
    {"Vulture, turn to south", "Vulture:character_id turn_to:turnto_command south:room_id"},
    {"Jackal, heal Wolf", "Jackal:character_id heal:repair_command Wolf:character_id"},
    {"Wolf and Xray, go to atrium",
     "Wolf:character_id and:coma_separator Xray:character_id go_to:moveto_command "
     "atrium:room_id"},
    {"Bravo, crouch", "Bravo:character_id crouch:stance_command"},
    {"Me, go to office", "me:indirect_id go_to:moveto_command office:room_id"},
    {"Everybody, attack grounds", "everybody:receiver_id attack:attack_goal grounds:room_id"},
    {"Xray, hit the dirt", "Xray:character_id hit_the_dirt:stance_command"},
    {"Hyena, repair generator", "Hyena:character_id repair:repair_command generator:object_thing"},
};

struct Variant {
    const char* name;
    const char* voice;
    int rate;        // words a minute
    double noiseDb;  // signal to white noise; 0 for none
    bool pauses;     // the commas kept
};

const Variant kVariants[] = {
    {"US voice, 175", "en-us", 175, 0, true},   {"US voice, 140", "en-us", 140, 0, true},
    {"US voice, 200", "en-us", 200, 0, true},   {"British voice, 175", "en", 175, 0, true},
    {"British voice, 140", "en", 140, 0, true}, {"female voice, 175", "en-us+f3", 175, 0, true},
    {"noise 40 dB", "en-us", 175, 40, true},    {"noise 20 dB", "en-us", 175, 20, true},
    {"noise 10 dB", "en-us", 175, 10, true},    {"no pauses", "en-us", 175, 0, false},
};

// What the engine hears of an order, and the sample where its speech ends.
struct Spoken {
    std::vector<int16_t> samples;
    size_t speechEnd = 0;
};

Spoken Say(const Variant& variant, const Order& order, const fs::path& folder,
           std::mt19937& random) {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    std::vector<int16_t> samples;
    if (rate <= 0 || espeak_SetVoiceByName(variant.voice) != EE_OK)
        return {};
    espeak_SetParameter(espeakRATE, variant.rate, 0);
    espeak_SetSynthCallback([](short* wav, int count, espeak_EVENT* events) {
        auto* into = static_cast<std::vector<int16_t>*>(events->user_data);
        if (wav != nullptr && count > 0)
            into->insert(into->end(), wav, wav + count);
        return 0;
    });
    std::string text = order.said;
    if (!variant.pauses)
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 &samples);
    espeak_Synchronize();
    const fs::path wav = folder / "order.wav";
    if (samples.empty() || !platform::WriteWav(wav.string(), samples, 1, rate))
        return {};
    // As the game's file seam hears it: 16 kHz mono; a quarter second before the phrase and
    // a second and a half after it.
    std::vector<int16_t> heard(platform::SpeechAudioSource::kRate / 4, 0);
    const std::vector<int16_t> phrase = platform::WavFileSource(wav.string()).Samples();
    heard.insert(heard.end(), phrase.begin(), phrase.end());
    // Speech ends at its last sample within 30 dB of its loudest.
    int peak = 1;
    for (const int16_t s : phrase)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    size_t speechEnd = heard.size();
    while (speechEnd > 0 && std::abs(static_cast<int>(heard[speechEnd - 1])) * 32 < peak)
        --speechEnd;
    heard.resize(heard.size() + platform::SpeechAudioSource::kRate * 3 / 2, 0);
    if (variant.noiseDb > 0) {
        double power = 0;
        for (const int16_t s : phrase)
            power += static_cast<double>(s) * s;
        power /= static_cast<double>(std::max<size_t>(phrase.size(), 1));
        std::normal_distribution<double> noise(
            0.0, std::sqrt(power / std::pow(10.0, variant.noiseDb / 10.0)));
        for (int16_t& s : heard)
            s = static_cast<int16_t>(std::clamp(s + noise(random), -32768.0, 32767.0));
    }
    return {std::move(heard), speechEnd};
}

struct Tally {
    int right = 0;
    int rightDoubted = 0;
    int wrong = 0;
    int wrongUndoubted = 0;
    int nothing = 0;
    void Add(const Tally& other) {
        right += other.right;
        rightDoubted += other.rightDoubted;
        wrong += other.wrong;
        wrongUndoubted += other.wrongUndoubted;
        nothing += other.nothing;
    }
    int Count() const { return right + wrong + nothing; }
};

void Print(const char* name, const Tally& t) {
    std::printf("| %s | %.0f%% | %d | %d | %d | %d |\n", name, 100.0 * t.right / t.Count(), t.wrong,
                t.wrongUndoubted, t.nothing, t.rightDoubted);
}

// The engine with the content builder's grammar and pronunciations, hearing what `heard` holds
// through an ImmediateSource.
struct Rig {
    fs::path folder = fs::temp_directory_path() / ("voice-bench-" + std::to_string(::getpid()));
    std::vector<int16_t> heard;
    speechtest::Notifications notes;
    speechtest::ImmediateSource* source = nullptr;
    std::unique_ptr<platform::PocketSphinxEngine> engine;
    bool ready = false;

    Rig() {
        fs::create_directories(folder);
        {
            RunFolder run(folder / "run");
            GrammarWriter().Write(ZEL_SOURCE_DIR "/data", run);
            run.Commit();
        }
        auto owned = std::make_unique<speechtest::ImmediateSource>(heard);
        source = owned.get();
        engine = std::make_unique<platform::PocketSphinxEngine>(
            platform::PocketSphinxEngine::kModelFolder, std::move(owned));
        ready = speechtest::ListenForOrders(
            *engine, "voiceorders", (folder / "run" / GrammarWriter::kGrammar).string(), notes);
    }
    ~Rig() {
        engine->SmDisconnect();
        fs::remove_all(folder);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
};

void HearTheOrders(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the engine could not be set up");
        return;
    }
    const fs::path& folder = rig.folder;
    std::vector<int16_t>& heard = rig.heard;
    speechtest::Notifications& notes = rig.notes;
    speechtest::ImmediateSource& source = *rig.source;
    platform::PocketSphinxEngine& engine = *rig.engine;
    platform::SmMessage message;
    const bool verbose = std::getenv("VOICE_BENCH_VERBOSE") != nullptr;
    for (auto _ : state) {
        std::mt19937 random(1);
        Tally all;
        // From the end of speech to the message: the silence that ends a phrase, heard in real
        // time, and the decoding that is not done by then. What is left after the last audio
        // read is the wait when the player lets go of the key as the speech ends.
        std::vector<double> latencyMs;
        std::vector<double> decodeMs;
        // The processor time of the process after that read (the bench's own thread waits
        // meanwhile): what it takes on a machine that other work does not slow down.
        std::vector<double> decodeCpuMs;
        std::printf(
            "| variant | right | wrong | wrong without doubt | nothing | right with "
            "doubt |\n|---|---|---|---|---|---|\n");
        const char* only = std::getenv("VOICE_BENCH_VARIANTS");  // e.g. "0,3,9"
        for (const Variant& variant : kVariants) {
            const std::string index = std::to_string(&variant - kVariants);
            if (only != nullptr &&
                ("," + std::string(only) + ",").find("," + index + ",") == std::string::npos)
                continue;
            Tally tally;
            for (const Order& order : kOrders) {
                Spoken spoken = Say(variant, order, folder, random);
                heard = std::move(spoken.samples);
                if (heard.empty()) {
                    state.SkipWithError("espeak-ng could not speak");
                    return;
                }
                source.PaceFrom(spoken.speechEnd);
                engine.SmMicOn();
                engine.SmRecognizeNextWord();
                const std::optional<int64_t> note = notes.Next(30s);
                const auto arrived = std::chrono::steady_clock::now();
                const double decoded =
                    std::chrono::duration<double, std::milli>(arrived - source.LastRead()).count();
                const double afterSpeech =
                    std::chrono::duration<double, std::milli>(arrived - source.PacedFrom()).count();
                const double decodedCpu = 1000.0 *
                                          static_cast<double>(std::clock() - source.LastReadCpu()) /
                                          CLOCKS_PER_SEC;
                const bool pastSpeech = source.SamplesRead() > spoken.speechEnd;
                engine.SmMicOff();
                if (note) {
                    decodeMs.push_back(decoded);
                    decodeCpuMs.push_back(decodedCpu);
                    latencyMs.push_back(pastSpeech ? afterSpeech : 0.0);
                }
                if (!note || engine.SmReceiveMsg(*note, message) != 0) {
                    ++tally.nothing;
                    continue;
                }
                std::string got;
                for (size_t i = 0; i < message.firmWords.size(); ++i)
                    got += (i == 0 ? "" : " ") + message.firmWords[i] + ":" +
                           message.annotations[i].text;
                const bool doubted = (message.phraseState & 2) != 0;
                if (got == order.expected) {
                    ++tally.right;
                    tally.rightDoubted += doubted ? 1 : 0;
                } else {
                    ++tally.wrong;
                    tally.wrongUndoubted += doubted ? 0 : 1;
                }
                if (verbose)
                    std::printf("%s | %s | %s | %.4g | %s\n", got == order.expected ? "ok" : "XX",
                                variant.name, order.said, message.confidence, got.c_str());
            }
            Print(variant.name, tally);
            all.Add(tally);
        }
        Print("all", all);
        const auto spread = [](const char* what, std::vector<double>& ms) {
            std::sort(ms.begin(), ms.end());
            if (!ms.empty())
                std::printf("%s: median %.0f ms, 95th percentile %.0f ms, most %.0f ms\n", what,
                            ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
        };
        spread("end of speech to the message", latencyMs);
        spread("decoding once the phrase has ended", decodeMs);
        spread("its processor time", decodeCpuMs);
        if (all.Count() == 0)
            break;
        state.counters["right_percent"] = 100.0 * all.right / all.Count();
        state.counters["wrong_undoubted"] = all.wrongUndoubted;
    }
}
BENCHMARK(HearTheOrders)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Every call sign of the shipped rosters in an order of the US voice at 175 words a minute
// ("<call sign>, kneel"): those not heard right are printed, with what was heard.
void HearEveryCallSign(benchmark::State& state) {
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the engine could not be set up");
        return;
    }
    const Variant& us = kVariants[0];
    for (auto _ : state) {
        std::mt19937 random(1);
        int right = 0;
        int doubted = 0;
        const std::vector<std::string> signs =
            GrammarWriter::NamesOf(ZEL_SOURCE_DIR "/data").callSigns;
        for (const std::string& sign : signs) {
            std::string token = sign;
            std::replace(token.begin(), token.end(), ' ', '_');
            const std::string said = sign + ", kneel";
            const std::string expected = token + ":character_id kneel:stance_command";
            Spoken spoken = Say(us, Order{said.c_str(), expected.c_str()}, rig.folder, random);
            rig.heard = std::move(spoken.samples);
            rig.source->PaceFrom(spoken.speechEnd);
            rig.engine->SmMicOn();
            rig.engine->SmRecognizeNextWord();
            const std::optional<int64_t> note = rig.notes.Next(30s);
            rig.engine->SmMicOff();
            platform::SmMessage message;
            std::string got;
            if (note && rig.engine->SmReceiveMsg(*note, message) == 0)
                for (size_t i = 0; i < message.firmWords.size(); ++i)
                    got += (i == 0 ? "" : " ") + message.firmWords[i] + ":" +
                           message.annotations[i].text;
            const bool doubt = (message.phraseState & 2) != 0;
            // "Alpha" is a squad too: either is right for it.
            if (got == expected ||
                (sign == "Alpha" && got == "Alpha:squad_id kneel:stance_command")) {
                ++right;
                doubted += doubt ? 1 : 0;
            } else {
                std::printf("not heard right: %s | %s%s\n", said.c_str(), got.c_str(),
                            doubt ? " (doubted)" : "");
            }
        }
        std::printf("call signs heard right: %d of %zu (%d of them doubted)\n", right, signs.size(),
                    doubted);
        state.counters["right"] = right;
        state.counters["call_signs"] = static_cast<double>(signs.size());
    }
}
BENCHMARK(HearEveryCallSign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
