#pragma once
// Spoken answers: the synthesiser writes into an audio sink that plays through the sound
// manager's mixer; the game thread pumps the sink once per frame.
#include <memory>
#include <string>

class SoundManager;

namespace platform {
class EspeakSynth;
class SpeechAudioSink;
}  // namespace platform

class TextToSpeech {
public:
    // Throws ZelError "Can't create a TTS engine." when no synthesiser can be started.
    explicit TextToSpeech(SoundManager& sounds);
    ~TextToSpeech();
    TextToSpeech(const TextToSpeech&) = delete;
    TextToSpeech& operator=(const TextToSpeech&) = delete;

    // Hands the text to the synthesiser, which speaks it on its own thread; always true.
    bool Speak(const std::string& text);
    // Feeds the audio the synthesiser has written to the output.
    void PumpAudio();
    // Stops the synthesiser; Speak does nothing afterwards.
    void Release();

    platform::SpeechAudioSink& Sink() { return *sink_; }
    // Nothing left to synthesise.
    bool Idle() const;

private:
    std::unique_ptr<platform::SpeechAudioSink> sink_;
    std::unique_ptr<platform::EspeakSynth> engine_;
};
