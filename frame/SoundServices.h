#pragma once
// The game's sound services: the sound manager and text-to-speech made on the game thread from
// the preferences, the speech recogniser when a grammar is named, their upkeep every frame and
// their end. A device or engine that cannot be had leaves the game without that service.
//
// Threads: made, kept up and freed on the game thread; the managers' own threads are theirs.
#include <cstdint>
#include <memory>

class Game;
class SoundManager;
class SpeechRecognizer;
class TextToSpeech;

class SoundServices {
public:
    explicit SoundServices(Game& game);
    ~SoundServices();
    SoundServices(const SoundServices&) = delete;
    SoundServices& operator=(const SoundServices&) = delete;

    // The sound manager and text-to-speech from the preferences.
    void Start();
    // The speech recogniser when the SpeechGrammar preference names a grammar.
    void StartSpeechRecognizer();
    // Frees the recogniser, text-to-speech and the sound manager, in that order.
    void Stop();

    // Sound upkeep of one frame: the CD track's restart and the synthesiser's audio.
    void UpdateSounds();
    // The sound listener follows the view location: its position, and as the right ear the
    // negated first column of its orientation.
    void UpdateListener(int32_t time);

    SoundManager* GetSoundManager() const { return soundManager_.get(); }
    TextToSpeech* GetTextToSpeech() const { return textToSpeech_.get(); }
    SpeechRecognizer* GetSpeechRecognizer() const { return speechRecognizer_.get(); }

private:
    Game& game_;
    std::unique_ptr<SoundManager> soundManager_;
    std::unique_ptr<TextToSpeech> textToSpeech_;
    std::unique_ptr<SpeechRecognizer> speechRecognizer_;
};
