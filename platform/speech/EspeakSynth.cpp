/*
 * Runs espeak-ng on a worker thread fed by a queue of texts. Create starts the engine and prepares
 * the sink before the object and its thread exist; Speak queues a text and wakes Run, which has it
 * synthesised while Deliver passes the samples to the sink. lock_ guards the queue and both flags.
 */
#include "platform/speech/EspeakSynth.h"

#include <espeak-ng/speak_lib.h>

#include "platform/speech/SpeechAudioSink.h"

namespace platform {
namespace {

// espeak-ng's synthesis callback: samples go to the sink named by the text's user data.
int Deliver(short* samples, int count, espeak_EVENT* events) {
    // espeak-ng signals the end of synthesis with null samples. Returning 0 tells it to carry on.
    if (samples == nullptr || count <= 0 || events == nullptr)
        return 0;
    auto* sink = static_cast<SpeechAudioSink*>(events[0].user_data);
    if (sink != nullptr)
        sink->DataSet(samples, static_cast<size_t>(count) * sizeof(short));
    return 0;
}

}  // namespace

std::unique_ptr<EspeakSynth> EspeakSynth::Create(SpeechAudioSink& sink) {
    // In synchronous mode espeak_Synth returns only when the text is finished, which is what lets
    // speaking_ mark its whole duration.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0)
        return nullptr;
    espeak_SetSynthCallback(&Deliver);
    WaveFormat format;
    format.channels = 1;
    format.samplesPerSec = static_cast<uint32_t>(rate);
    format.avgBytesPerSec = static_cast<uint32_t>(rate) * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    if (sink.WaveFormatSet(&format) != SpeechAudioSink::kOk ||
        sink.Claim() != SpeechAudioSink::kOk || sink.Start() != SpeechAudioSink::kOk) {
        espeak_Terminate();
        return nullptr;
    }
    return std::make_unique<EspeakSynth>(sink);
}

// thread_ is the last member declared, so the lock, queue and flags exist before Run uses them.
EspeakSynth::EspeakSynth(SpeechAudioSink& sink) : sink_(sink), thread_([this] { Run(); }) {}

EspeakSynth::~EspeakSynth() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        texts_.clear();
    }
    wake_.notify_all();
    // The engine may still be speaking, so the thread is joined before espeak_Terminate.
    thread_.join();
    espeak_Terminate();
}

void EspeakSynth::Speak(const std::string& text) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        texts_.push_back(text);
    }
    wake_.notify_all();
}

bool EspeakSynth::Idle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return texts_.empty() && !speaking_;
}

void EspeakSynth::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stopping_ || !texts_.empty(); });
        if (stopping_)
            return;
        const std::string text = std::move(texts_.front());
        texts_.pop_front();
        // Set under the same lock as the removal, so Idle can't see an empty queue between the
        // two. The lock is then let go, so Speak doesn't wait for the synthesis.
        speaking_ = true;
        hold.unlock();
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &sink_);
        hold.lock();
        speaking_ = false;
    }
}

}  // namespace platform
