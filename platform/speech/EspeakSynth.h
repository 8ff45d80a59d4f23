#pragma once
// The speech synthesiser: espeak-ng speaking queued texts on a thread of its own and writing
// its 16-bit samples into a SpeechAudioSink. Texts are spoken as plain text (no markup).
// espeak-ng is one engine per process: one synthesiser at a time.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SpeechAudioSink;

class EspeakSynth {
public:
    // The synthesiser set up on sink (format set, claimed, started); null when espeak-ng or its
    // voice data cannot be started, or the sink refuses its format.
    static std::unique_ptr<EspeakSynth> Create(SpeechAudioSink& sink);

    explicit EspeakSynth(SpeechAudioSink& sink);
    // Stops after the text being spoken; queued texts are dropped.
    ~EspeakSynth();
    EspeakSynth(const EspeakSynth&) = delete;
    EspeakSynth& operator=(const EspeakSynth&) = delete;

    // Queues a text; returns at once.
    void Speak(const std::string& text);
    // Nothing queued and nothing being spoken.
    bool Idle() const;

private:
    void Run();

    SpeechAudioSink& sink_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> texts_;
    bool speaking_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
