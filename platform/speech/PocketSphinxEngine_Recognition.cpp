// The recognition thread: while the microphone is on and the next phrase is wanted, it decodes
// what the source hears as it comes, which tells when speech starts and ends. A phrase ends at
// the silence after speech or when the microphone goes off; its audio is then decoded again as
// one whole utterance, whose cepstral mean is known from the start (a short phrase decoded
// live starts from a guessed mean and is misheard far more often), and a recognised phrase is
// posted as a notification. The thread touches the game only through the poster.
#include <pocketsphinx.h>

#include "platform/speech/PocketSphinxEngine.h"

namespace platform {
namespace {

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
        const std::string hypothesis = Listen(buffer, phrase);
        hold.lock();
        if (stopping_)
            return;
        if (!hypothesis.empty()) {
            // One phrase per request: the client asks for the next one when it has this one.
            armed_ = false;
            PostLocked(PhraseMessage(hypothesis));
        }
    }
}

bool PocketSphinxEngine::Listening() {
    std::lock_guard<std::mutex> hold(lock_);
    return micOn_ && !stopping_;
}

std::string PocketSphinxEngine::Listen(std::vector<int16_t>& buffer, std::vector<int16_t>& phrase) {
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
    phrase.clear();
    while (Listening() && phrase.size() < kMaxPhraseSamples) {
        const size_t count = source_->Read(buffer.data(), buffer.size(), kStepWaitMs);
        phrase.insert(phrase.end(), buffer.begin(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(count));
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (count > 0)
            ps_process_raw(decoder_.get(), buffer.data(), count, FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(decoder_.get()) != 0;
        if (inSpeech)
            heard = true;
        else if (heard)
            break;
    }
    std::lock_guard<std::mutex> hold(decoderLock_);
    ps_end_utt(decoder_.get());
    const char* hypothesis = nullptr;
    int32 score = 0;
    if (heard && ps_start_utt(decoder_.get()) >= 0) {
        ps_process_raw(decoder_.get(), phrase.data(), phrase.size(), FALSE, TRUE);
        ps_end_utt(decoder_.get());
        hypothesis = ps_get_hyp(decoder_.get(), &score);
    }
    inUtterance_ = false;
    return hypothesis != nullptr ? hypothesis : "";
}

}  // namespace platform
