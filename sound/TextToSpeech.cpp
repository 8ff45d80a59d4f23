/*
 * Couples a synthesiser to the sink it writes into: Speak feeds the engine, PumpAudio moves the
 * sink's audio on, and Release drops the engine while the sink stays.
 */
#include "sound/TextToSpeech.h"

#include "core/ZelError.h"
#include "platform/speech/EspeakSynth.h"
#include "platform/speech/SpeechAudioSink.h"
#include "sound/SoundManager.h"

// The sink must be declared before the engine: Create needs it, and it then outlives the engine.
TextToSpeech::TextToSpeech(SoundManager& sounds)
    : sink_(std::make_unique<platform::SpeechAudioSink>(sounds.GetMixer())),
      engine_(platform::EspeakSynth::Create(*sink_)) {
    if (engine_ == nullptr)
        throw ZelError("Can't create a TTS engine.");
}

TextToSpeech::~TextToSpeech() {
    Release();
}

bool TextToSpeech::Speak(const std::string& text) {
    if (engine_ != nullptr)
        engine_->Speak(text);
    return true;
}

void TextToSpeech::PumpAudio() {
    sink_->TryToSendBufOut();
}

void TextToSpeech::Release() {
    engine_.reset();
}

bool TextToSpeech::Idle() const {
    return engine_ == nullptr || engine_->Idle();
}
