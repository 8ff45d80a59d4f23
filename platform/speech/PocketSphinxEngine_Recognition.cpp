// The recognition thread: while the microphone is on and the next phrase is wanted, it decodes
// what the source hears as it comes, which tells when speech starts and ends. A phrase ends at
// the silence after speech (a short one when a whole phrase of the grammar was heard) or when
// the microphone goes off; its audio is then decoded again as one whole utterance, whose
// cepstral mean is known from the start (a short phrase decoded live starts from a guessed mean
// and is misheard far more often), and a recognised phrase is posted as a notification. The
// thread touches the game only through the poster.
#include <fsg_model.h>
#include <logmath.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "platform/speech/PocketSphinxEngine.h"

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

// A phrase ends at a quarter second of silence when what was heard so far is a whole phrase of
// the grammar, else at half a second (a speaker pauses after a call sign).
constexpr size_t kMoreSilenceSamples = SpeechAudioSource::kRate / 4;

// Whether the words of a hypothesis lead from the grammar's start to its end.
bool IsWholePhrase(fsg_model_t* fsg, const std::string& hypothesis) {
    // The states reached, and those reached from them without a word.
    const auto close = [fsg](std::set<int32>& states) {
        std::vector<int32> open(states.begin(), states.end());
        while (!open.empty()) {
            const int32 state = open.back();
            open.pop_back();
            for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc != nullptr;
                 arc = fsg_arciter_next(arc)) {
                const fsg_link_t* link = fsg_arciter_get(arc);
                if (link != nullptr && fsg_link_wid(link) < 0 &&
                    states.insert(fsg_link_to_state(link)).second)
                    open.push_back(fsg_link_to_state(link));
            }
        }
    };
    std::set<int32> states = {fsg_model_start_state(fsg)};
    close(states);
    std::istringstream words(hypothesis);
    for (std::string word; words >> word;) {
        const int32 wid = fsg_model_word_id(fsg, word.c_str());
        std::set<int32> next;
        for (const int32 state : states)
            for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc != nullptr;
                 arc = fsg_arciter_next(arc)) {
                const fsg_link_t* link = fsg_arciter_get(arc);
                if (link != nullptr && wid >= 0 && fsg_link_wid(link) == wid)
                    next.insert(fsg_link_to_state(link));
            }
        close(next);
        states = std::move(next);
    }
    return states.count(fsg_model_final_state(fsg)) != 0;
}

// About 64 ms of audio per step; a step waits at most 50 ms for it.
constexpr size_t kStepSamples = 1024;
constexpr int kStepWaitMs = 50;
// A phrase keeps at most 30 s of audio: what a player holds the key for longer is cut there.
constexpr size_t kMaxPhraseSamples = 30 * SpeechAudioSource::kRate;

}  // namespace

void PocketSphinxEngine::Run() {
    std::vector<int16_t> buffer(kStepSamples);
    std::vector<int16_t> phrase;
    phrase.reserve(kMaxPhraseSamples);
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

// How well the grammar's best phrase fits the audio against the best sequence of any phones:
// their likelihood ratio per frame, 1 when no phones fit better. A phrase that was not said, or
// said into noise, fits far worse than the free phones do.
double PocketSphinxEngine::Confidence(const std::vector<int16_t>& phrase, int32_t phraseScore) {
    ps_decoder_t* decoder = decoder_.get();
    const int frames = ps_get_n_frames(decoder);
    int32 freeScore = 0;
    if (frames <= 0 || ps_set_search(decoder, kPhoneLoop) < 0)
        return 1.0;
    if (ps_start_utt(decoder) >= 0) {
        ps_process_raw(decoder, phrase.data(), phrase.size(), FALSE, TRUE);
        ps_end_utt(decoder);
        if (ps_get_hyp(decoder, &freeScore) == nullptr)
            freeScore = phraseScore;
    }
    ps_set_search(decoder, enabled_.c_str());
    // Path scores count in the log base's units shifted down by 10 bits.
    const double ln = logmath_log_to_ln(ps_get_logmath(decoder), 1) * 1024.0 *
                      static_cast<double>(phraseScore - freeScore);
    return std::min(1.0, std::exp(ln / frames));
}

bool PocketSphinxEngine::Listening() {
    std::lock_guard<std::mutex> hold(lock_);
    return micOn_ && !stopping_;
}

PocketSphinxEngine::Heard PocketSphinxEngine::Listen(std::vector<int16_t>& buffer,
                                                     std::vector<int16_t>& phrase) {
    {
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (enabled_.empty() || ps_start_utt(decoder_.get()) < 0) {
            std::lock_guard<std::mutex> state(lock_);
            armed_ = false;  // nothing to listen with until a vocabulary is enabled again
            return {};
        }
        inUtterance_ = true;
    }
    bool heard = false;
    size_t quietFrom = 0;  // where the last silence after speech began; 0 in speech
    phrase.clear();
    std::minstd_rand random(1);
    while (Listening() && phrase.size() < kMaxPhraseSamples) {
        const size_t count = source_->Read(buffer.data(), buffer.size(), kStepWaitMs);
        AddNoiseFloor(buffer.data(), count, random);
        phrase.insert(phrase.end(), buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(count));
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (count > 0)
            ps_process_raw(decoder_.get(), buffer.data(), count, FALSE, FALSE);
        if (ps_get_in_speech(decoder_.get()) != 0) {
            heard = true;
            quietFrom = 0;
        } else if (heard && quietFrom == 0) {
            quietFrom = phrase.size();
            const char* sofar = ps_get_hyp(decoder_.get(), nullptr);
            fsg_model_t* fsg = ps_get_fsg(decoder_.get(), enabled_.c_str());
            if (sofar != nullptr && fsg != nullptr && IsWholePhrase(fsg, sofar))
                break;
        } else if (heard && phrase.size() - quietFrom >= kMoreSilenceSamples) {
            break;
        }
    }
    std::lock_guard<std::mutex> hold(decoderLock_);
    ps_end_utt(decoder_.get());
    Heard result;
    if (heard && ps_start_utt(decoder_.get()) >= 0) {
        ps_process_raw(decoder_.get(), phrase.data(), phrase.size(), FALSE, TRUE);
        ps_end_utt(decoder_.get());
        int32 score = 0;
        if (const char* hypothesis = ps_get_hyp(decoder_.get(), &score)) {
            result.hypothesis = hypothesis;
            result.confidence = Confidence(phrase, score);
        }
    }
    inUtterance_ = false;
    return result;
}

}  // namespace platform
