// The recognition thread: while the microphone is on and the next phrase is wanted, it decodes
// what the source hears as it comes, which tells when speech starts and ends. A phrase ends at
// the silence after speech (a short one when a whole phrase of the grammar was heard) or when
// the microphone goes off. Its audio is decoded again as one whole utterance, whose cepstral
// mean is known from the start (a short phrase decoded live starts from a guessed mean and is
// misheard far more often): on a thread of its own from the moment the silence is noticed, so
// that the decoding and the wait for the rest of the silence overlap. A recognised phrase is
// posted as a notification. The thread touches the game only through the poster.
#include <fsg_model.h>
#include <logmath.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>

#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/SpeechOverNoise.h"
#include "platform/speech/WholePhrase.h"

namespace platform {
namespace {

// Audio is heard over a faint noise floor, about 60 dB below full scale, as a room's is: the
// model was trained on recordings, and phrases between stretches of digital silence (a file, a
// muted or gated microphone) were misheard several times as often as the same phrases in such
// noise. Against a real microphone's own noise it changes nothing.
constexpr int kNoiseFloor = 50;  // uniform in -50..50, about 29 RMS

void AddNoiseFloor(int16_t* samples, size_t count, std::minstd_rand& random) {
    std::uniform_int_distribution<int> noise(-kNoiseFloor, kNoiseFloor);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(samples[i] + noise(random), -32768, 32767));
}

// A phrase ends at a fifth of a second of silence when what was heard so far is a whole phrase
// of the grammar, else at half a second (a speaker pauses after a call sign).
constexpr size_t kWholePhraseSilence = SpeechAudioSource::kRate / 5;
constexpr size_t kPartPhraseSilence = SpeechAudioSource::kRate / 2;
// Silence is noticed this long after speech.
constexpr size_t kNoticedSilence =
    SpeechAudioSource::kRate * PocketSphinxEngine::kNoticeSilenceFrames / 100;

// About 32 ms of audio per step; a step waits at most 50 ms for it.
constexpr size_t kStepSamples = 512;
constexpr int kStepWaitMs = 50;
// A phrase keeps at most 30 s of audio: what a player holds the key for longer is cut there.
constexpr size_t kMaxPhraseSamples = 30 * SpeechAudioSource::kRate;

// A phrase is an utterance of its own: the decoder's noise estimate (which tells speech from
// silence, and is subtracted from a noisy phrase) starts anew for it, from the noise it was
// heard in, not from the phrases before (carried over, clean phrases before made noisy ones
// misheard far more often). The estimate follows the lower envelope of the audio: it falls to
// the noise within a few frames but rises to it only over seconds, and a new stream starts it
// far below its first frame. So it is first shown a stretch of the phrase's noise this much
// louder (power x64, the estimate about 5 dB above the noise), as an utterance of its own,
// and falls to the noise at the phrase's first quiet frames.
constexpr int kNoiseLeadGain = 8;
// A few frames of 25 ms at 10 ms steps.
constexpr size_t kNoiseLeadSamples = 512;

// Starts a new stream on decoder, shows it the noise lead (count samples of noise; none when
// count is 0), and starts the phrase's utterance. whole: the phrase is decoded as one whole
// utterance (the lead too, which keeps the decoder's batch cepstral mean).
bool StartPhrase(ps_decoder_t* decoder, const int16_t* noise, size_t count, bool whole) {
    if (ps_start_stream(decoder) < 0)
        return false;
    count = std::min(count, kNoiseLeadSamples);
    if (count > 0) {
        std::array<int16_t, kNoiseLeadSamples> lead{};
        for (size_t i = 0; i < count; ++i)
            lead[i] = static_cast<int16_t>(std::clamp(noise[i] * kNoiseLeadGain, -32768, 32767));
        if (ps_start_utt(decoder) < 0)
            return false;
        ps_process_raw(decoder, lead.data(), count, FALSE, whole ? TRUE : FALSE);
        ps_end_utt(decoder);
    }
    return ps_start_utt(decoder) >= 0;
}

// The acoustic scores of the best sequence of any phones for samples, summed up to each frame
// (element f: frames 0 to f - 1); empty when there is none. A phone's score is spread evenly
// over its frames.
std::vector<double> FreePhoneScores(ps_decoder_t* decoder, const int16_t* samples, size_t count,
                                    const int16_t* noise, size_t noiseCount) {
    std::vector<double> upTo;
    if (ps_set_search(decoder, PocketSphinxEngine::kPhoneLoop) < 0 ||
        !StartPhrase(decoder, noise, noiseCount, true))
        return upTo;
    ps_process_raw(decoder, samples, count, FALSE, TRUE);
    ps_end_utt(decoder);
    const int frames = ps_get_n_frames(decoder);
    if (frames <= 0 || ps_get_hyp(decoder, nullptr) == nullptr)
        return upTo;
    std::vector<double> perFrame(static_cast<size_t>(frames), 0.0);
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg != nullptr; seg = ps_seg_next(seg)) {
        int first = 0;
        int last = 0;
        ps_seg_frames(seg, &first, &last);
        int32 acoustic = 0;
        int32 language = 0;
        int32 backoff = 0;
        ps_seg_prob(seg, &acoustic, &language, &backoff);
        first = std::max(first, 0);
        last = std::min(last, frames - 1);
        for (int f = first; f <= last; ++f)
            perFrame[static_cast<size_t>(f)] = static_cast<double>(acoustic) / (last - first + 1);
    }
    upTo.assign(perFrame.size() + 1, 0.0);
    for (size_t f = 0; f < perFrame.size(); ++f)
        upTo[f + 1] = upTo[f] + perFrame[f];
    return upTo;
}

// How well the word of the grammar's best phrase that fits the audio worst fits it against the
// free phones in its frames: their acoustic likelihood ratio per frame, at most 1.
double WorstWordRatio(ps_decoder_t* decoder, const std::vector<double>& freeUpTo) {
    // Scores count in the log base's units shifted down by 10 bits.
    const double unit = logmath_log_to_ln(ps_get_logmath(decoder), 1) * 1024.0;
    const int frames = static_cast<int>(freeUpTo.size()) - 1;
    double worst = 0.0;  // the natural log of the ratio
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg != nullptr; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        // Silence, a filler, or a step of the grammar without a word ("(NULL)").
        if (word == nullptr || word[0] == '<' || word[0] == '[' || word[0] == '+' || word[0] == '(')
            continue;
        int first = 0;
        int last = 0;
        ps_seg_frames(seg, &first, &last);
        first = std::max(first, 0);
        last = std::min(last, frames - 1);
        if (last < first)
            continue;
        int32 acoustic = 0;
        int32 language = 0;
        int32 backoff = 0;
        ps_seg_prob(seg, &acoustic, &language, &backoff);
        const double free =
            freeUpTo[static_cast<size_t>(last) + 1] - freeUpTo[static_cast<size_t>(first)];
        worst = std::min(worst, unit * (acoustic - free) / (last - first + 1));
    }
    return std::exp(worst);
}

}  // namespace

void PocketSphinxEngine::Run() {
    std::vector<int16_t> buffer(kStepSamples);
    std::vector<int16_t> phrase;
    // The phrase never outgrows this: its decoding reads it while listening adds to it.
    phrase.reserve(kMaxPhraseSamples + kStepSamples);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || (micOn_ && armed_); });
        if (stopping_)
            return;
        hold.unlock();
        const Heard heard = Listen(buffer, phrase);
        hold.lock();
        if (stopping_)
            return;
        if (!heard.hypothesis.empty()) {
            // One phrase per request: the client asks for the next one when it has this one.
            armed_ = false;
            SmMessage message = PhraseMessage(heard.hypothesis);
            message.confidence = heard.confidence;
            if (heard.confidence < kDoubtBelow)
                message.phraseState |= kDoubtfulPhrase;
            PostLocked(std::move(message));
        }
    }
}

// The confidence of a phrase is how well its worst word fits (WorstWordRatio): a phrase that was
// not said, or a word misheard in it, fits far worse than the free phones do.
PocketSphinxEngine::Heard PocketSphinxEngine::Decode(const PhraseDecoders& decoders,
                                                     const int16_t* samples, size_t count) {
    const size_t noiseCount = std::min(count, kNoiseLeadSamples);
    const int16_t* noise = samples + QuietestStretch(samples, count, noiseCount);
    std::vector<double> freeUpTo;
    std::thread phones([&decoders, samples, count, noise, noiseCount, &freeUpTo] {
        freeUpTo = FreePhoneScores(decoders.phones.get(), samples, count, noise, noiseCount);
    });
    ps_decoder_t* decoder = decoders.grammar.get();
    const char* hypothesis = nullptr;
    if (StartPhrase(decoder, noise, noiseCount, true)) {
        ps_process_raw(decoder, samples, count, FALSE, TRUE);
        ps_end_utt(decoder);
        hypothesis = ps_get_hyp(decoder, nullptr);
    }
    phones.join();
    Heard result;
    if (hypothesis == nullptr)
        return result;
    result.hypothesis = hypothesis;
    // Without the free phones every phrase is taken as sure.
    result.confidence = freeUpTo.empty() ? 1.0 : WorstWordRatio(decoder, freeUpTo);
    return result;
}

// A noisy phrase is decoded with noise subtraction; without it only when that finds no phrase
// of the grammar (in white noise 10 dB below the speech the subtracted decoding was right in 30
// orders of 38, the plain one in 24, and the surer of the two in 29). A quiet phrase whose
// search finds no phrase of the grammar to its end is decoded with the noisy phrase's settings.
PocketSphinxEngine::Heard PocketSphinxEngine::Decode(const int16_t* samples, size_t count) {
    const bool noisy = SpeechOverNoiseDb(samples, count) < kNoisyBelowDb;
    Heard first = Decode(noisy ? noisy_ : quiet_, samples, count);
    return first.hypothesis.empty() ? Decode(noisy ? quiet_ : noisy_, samples, count) : first;
}

bool PocketSphinxEngine::Listening() {
    std::lock_guard<std::mutex> hold(lock_);
    return micOn_ && !stopping_;
}

PocketSphinxEngine::Heard PocketSphinxEngine::Listen(std::vector<int16_t>& buffer,
                                                     std::vector<int16_t>& phrase) {
    // Nothing to listen with until a vocabulary is enabled again.
    const auto disarm = [this] {
        std::lock_guard<std::mutex> state(lock_);
        armed_ = false;
    };
    {
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (enabled_.empty()) {
            disarm();
            return {};
        }
        inUtterance_ = true;
    }
    // The decoding of the phrase up to where silence was last noticed. It reads the phrase's
    // first samples while listening appends to it (within its reserved room).
    std::thread decoding;
    Heard decoded;
    size_t decodedCount = 0;
    const auto decode = [this, &phrase, &decoding, &decoded, &decodedCount](size_t count) {
        if (decoding.joinable())
            decoding.join();
        decodedCount = count;
        decoding = std::thread([this, samples = phrase.data(), count, &decoded] {
            std::lock_guard<std::mutex> hold(finalLock_);
            decoded = Decode(samples, count);
        });
    };

    bool started = false;
    size_t listened = 0;  // the samples of the phrase that listening has heard
    bool heard = false;
    size_t quietFrom = 0;  // where the last silence after speech was noticed; 0 in speech
    size_t silenceEnds = 0;
    phrase.clear();
    std::minstd_rand random(1);
    while (Listening() && phrase.size() < kMaxPhraseSamples) {
        const size_t count = source_->Read(buffer.data(), buffer.size(), kStepWaitMs);
        AddNoiseFloor(buffer.data(), count, random);
        phrase.insert(phrase.end(), buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(count));
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (!started) {
            // The utterance starts once there is audio enough for its noise estimate to start
            // from.
            if (phrase.size() < kNoiseLeadSamples)
                continue;
            started = StartPhrase(live_.get(), phrase.data(), kNoiseLeadSamples, false);
            if (!started) {
                disarm();
                break;
            }
        }
        // Listening hears the audio in steps of one size, however the source hands it over:
        // the same audio ends at the same sample, and is decoded alike.
        bool ended = false;
        for (; !ended && listened + kStepSamples <= phrase.size(); listened += kStepSamples) {
            ps_process_raw(live_.get(), phrase.data() + listened, kStepSamples, FALSE, FALSE);
            const size_t at = listened + kStepSamples;
            if (ps_get_in_speech(live_.get()) != 0) {
                heard = true;
                quietFrom = 0;
            } else if (heard && quietFrom == 0) {
                quietFrom = at;
                const char* sofar = ps_get_hyp(live_.get(), nullptr);
                fsg_model_t* fsg = ps_get_fsg(live_.get(), enabled_.c_str());
                const bool whole = sofar != nullptr && fsg != nullptr && IsWholePhrase(fsg, sofar);
                silenceEnds = quietFrom + (whole ? kWholePhraseSilence : kPartPhraseSilence) -
                              std::min(kNoticedSilence, kWholePhraseSilence);
                decode(quietFrom);
            } else if (heard && at >= silenceEnds) {
                ended = true;
            }
        }
        if (ended)
            break;
    }
    if (started) {
        std::lock_guard<std::mutex> hold(decoderLock_);
        ps_end_utt(live_.get());
    }
    if (decoding.joinable())
        decoding.join();
    // Cut off in speech (the key went up, or the longest phrase): decoded whole now.
    if (heard && (quietFrom == 0 || decodedCount != quietFrom)) {
        std::lock_guard<std::mutex> hold(finalLock_);
        decoded = Decode(phrase.data(), phrase.size());
    }
    std::lock_guard<std::mutex> hold(decoderLock_);
    inUtterance_ = false;
    return heard ? decoded : Heard{};
}

}  // namespace platform
