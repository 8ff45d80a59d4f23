#pragma once
// The speech recognition engine over pocketsphinx with its US English model. A vocabulary is a
// JSGF grammar whose tokens are "word:annotation" (words joined by "_"; no ":" for a word
// without annotation); each is pronounced from the model's dictionary. Recognition runs on a
// thread of its own, which hears from a SpeechAudioSource while the microphone is on and
// posts every recognised phrase as a notification; SmReceiveMsg hands the message over on the
// thread that gets the notification.
//
// Not installed (every call 999) when the model folder is missing. The engine grants focus at
// once (171): no other application shares it.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/speech/SpeechAudioSource.h"
#include "platform/speech/SpeechEngine.h"

struct ps_decoder_s;

namespace platform {

class PocketSphinxEngine : public SpeechEngine {
public:
    static constexpr const char* kModelFolder = "/usr/share/pocketsphinx/model/en-us";

    // Result codes of this engine besides those of SpeechEngine.
    static constexpr int kNotOpen = 1;
    static constexpr int kAlreadyOpen = 2;
    static constexpr int kNotConnected = 3;
    static constexpr int kVersionMismatch = 6;
    static constexpr int kGrammarUnreadable = 20;
    static constexpr int kNoPublicRule = 21;
    static constexpr int kUnpronounceable = 22;
    static constexpr int kNoSuchVocab = 23;
    static constexpr int kBusy = 24;
    static constexpr int kNoVocabEnabled = 25;
    static constexpr int kNoMicrophone = 30;
    static constexpr int kNoSuchMessage = 31;
    static constexpr int kDecoderFailed = 32;

    // The decoder's search of free phones, which the confidence of a phrase is measured against.
    static constexpr const char* kPhoneLoop = "_default";
    // The phrase state flag of a doubtful phrase.
    static constexpr int kDoubtfulPhrase = 2;
    // A phrase whose confidence is below this is doubtful: the one setting of doubt (README).
    static constexpr double kDoubtBelow = 0.0025;
    // A phrase whose speech stands less than this above the noise between its words is decoded
    // with spectral noise subtraction (README).
    static constexpr double kNoisyBelowDb = 22.0;
    // Frames of 10 ms: the silence after speech that listening notices, and that the decoding
    // of a whole phrase keeps after its speech.
    static constexpr int kNoticeSilenceFrames = 10;
    static constexpr int kPhraseSilenceFrames = 25;

    // The game's engine: the installed model, the source of CreateSpeechAudioSource.
    static std::unique_ptr<SpeechEngine> CreateForGame();

    // modelFolder holds the acoustic model "en-us" and "cmudict-en-us.dict"; a null source
    // means no microphone.
    PocketSphinxEngine(std::string modelFolder, std::unique_ptr<SpeechAudioSource> source);
    ~PocketSphinxEngine() override;
    PocketSphinxEngine(const PocketSphinxEngine&) = delete;
    PocketSphinxEngine& operator=(const PocketSphinxEngine&) = delete;

    bool Installed() const override;
    int SmApiVersionCheck(const std::string& version) override;
    int SmOpen() override;
    int SmConnect(const std::string& applicationName, int recognize, int navigator, Poster poster,
                  int connectionId) override;
    int SmDisconnect() override;
    int SmClose() override;
    int SmQueryVocabs(std::vector<std::string>& reply) override;
    int SmGetVocabList(const std::vector<std::string>& reply,
                       std::vector<std::string>& names) override;
    int SmDefineGrammar(const std::string& vocabulary, const std::string& file) override;
    int SmEnableVocab(const std::string& vocabulary) override;
    int SmDisableVocab(const std::string& vocabulary) override;
    int SmReceiveMsg(int64_t notification, SmMessage& message) override;
    int SmRecognizeNextWord() override;
    int SmMicOn() override;
    int SmMicOff() override;
    int SmRequestFocus() override;
    std::string SmReturnRcDescription(int rc) override;

    // The recognised phrase message of a hypothesis: one firm word per token, a text
    // annotation (type 4) for a token with ":", none (type 0) without.
    static SmMessage PhraseMessage(const std::string& hypothesis);

private:
    struct DecoderFree {
        void operator()(ps_decoder_s* decoder) const;
    };
    using Decoder = std::unique_ptr<ps_decoder_s, DecoderFree>;
    enum class DecoderUse { kListening, kPhrase, kPhones };
    // The decoders of a whole phrase with one front end: its grammar's pass and the free
    // phones' pass that its confidence is measured against, run side by side.
    struct PhraseDecoders {
        Decoder grammar;
        Decoder phones;
    };

    // What one push of the key was heard as: the hypothesis (empty for nothing) and the
    // engine's confidence of it.
    struct Heard {
        std::string hypothesis;
        double confidence = 0.0;
    };

    // A decoder of the model with the engine's settings; null when it can't be made.
    Decoder MakeDecoder(DecoderUse use, bool removeNoise, int postSpeechFrames) const;
    // The decoders that hold every vocabulary.
    std::vector<ps_decoder_s*> GrammarDecoders() const;

    // Recognition thread.
    void Run();
    Heard Listen(std::vector<int16_t>& buffer, std::vector<int16_t>& phrase);
    // Samples decoded as one whole utterance with the enabled grammar by the decoders given, or
    // by quiet_, and when the samples are noisy by noisy_ too (the surer result kept);
    // finalLock_ held.
    Heard Decode(const int16_t* samples, size_t count);
    Heard Decode(const PhraseDecoders& decoders, const int16_t* samples, size_t count);
    bool Listening();
    // Stores the message and posts its number; lock_ held.
    void PostLocked(SmMessage message);
    void StopThread();

    const std::string modelFolder_;
    const std::unique_ptr<SpeechAudioSource> source_;

    // The decoders and their vocabularies: grammar calls and the recognition thread. Listening
    // uses live_ under decoderLock_; a phrase is decoded whole by quiet_ or noisy_ under
    // finalLock_ (taken after decoderLock_ where both are), on threads of their own while the
    // silence that ends the phrase is awaited.
    std::mutex decoderLock_;
    Decoder live_;
    std::vector<std::string> vocabularies_;
    std::string enabled_;
    bool inUtterance_ = false;
    std::mutex finalLock_;
    PhraseDecoders quiet_;
    PhraseDecoders noisy_;

    // The connection, the microphone and the messages: every thread.
    std::mutex lock_;
    std::condition_variable wake_;
    Poster poster_;
    bool connected_ = false;
    bool micOn_ = false;
    bool armed_ = false;  // asked for the next phrase
    bool stopping_ = false;
    int64_t nextMessage_ = 1;
    std::map<int64_t, SmMessage> messages_;
    std::thread thread_;
};

}  // namespace platform
