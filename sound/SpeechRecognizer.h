#pragma once
// Voice orders: the game's client of the speech recognition engine. It connects to the engine,
// loads one grammar, switches the microphone on while the push-to-talk key is held, and turns
// every recognised word or phrase into one voice message (kind 145) for the AI library. Every
// status and error text goes to the HUD message lines; nothing throws out of here.
//
// Made, given its grammar and deleted on the game thread; OnEngineMessage, MicOn and MicOff run
// on the main thread. The mic-wanted flag and the saved CD volume belong to the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/speech/SpeechEngine.h"

class CAIVoiceMessage;
class SoundManager;

class SpeechRecognizer {
public:
    static constexpr int kConnectionId = 64180;

    // What the recogniser reaches of the game.
    struct Host {
        std::function<void(const std::string& text)> show;           // one HUD message line
        std::function<void(std::unique_ptr<CAIVoiceMessage>)> send;  // to the AI library
        std::function<uint32_t()> gameTime;
        std::function<int32_t()> playerId;
        std::function<SoundManager*()> sounds;  // null without sound
        platform::SpeechEngine::Poster poster;  // the game window's speech notification
    };

    // Opens the engine; failures are reported and leave the recogniser without engine.
    SpeechRecognizer(Host host, std::unique_ptr<platform::SpeechEngine> engine);
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    int Open();
    int Close();
    int LoadGrammar(const std::string& path);
    int FindVocab(bool& found);
    int UnloadGrammar();
    int RequestFocus();
    bool OnEngineMessage(int64_t notification);
    int SendVoiceMessage(const platform::SmMessage& message, const char* label);
    int ReportSeverity(const platform::SmMessage& message, int rc);
    int MicOn();
    int MicOff();
    int StartListening();
    void ReportError(const std::string& text, int rc);
    // printf rules; the text is cut to 255 characters.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& VocabularyName() const { return vocabularyName_; }
    const std::string& GrammarFile() const { return grammarFile_; }
    bool Connected() const { return connected_; }
    bool MicWanted() const { return micWanted_; }

private:
    Host host_;
    std::unique_ptr<platform::SpeechEngine> engine_;
    std::string vocabularyName_;
    std::string grammarFile_;
    std::atomic<bool> connected_{false};
    bool micWanted_ = false;
    int savedCdVolume_ = 0;
    bool cdLowered_ = false;
};
