#pragma once
// The speech recognition engine as the game drives it: the engine's own function names and
// result codes. Notifications reach the game window as speech notifications carrying a number
// that SmReceiveMsg turns into the message. The silent implementation (NoSpeechEngine) answers
// 999, "not installed", to every call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One annotation of a firm word: type 2 carries a number, type 4 a text.
struct SmAnnotation {
    int type = 0;
    int number = 0;
    std::string text;
};

// A received engine message; each Get call answers its own code.
struct SmMessage {
    int type = 0;
    int rc = 0;
    int severity = 0;
    int severityRc = 0;
    std::vector<std::string> firmWords;
    int firmWordsRc = 0;
    int phraseState = 0;
    int phraseStateRc = 0;
    // The engine's confidence of a recognised phrase, 0 to 1; a phrase below the engine's
    // doubt threshold has the doubtful flag (2) in its phrase state.
    double confidence = 1.0;
    std::vector<SmAnnotation> annotations;
    int annotationsRc = 0;
};

class SpeechEngine {
public:
    static constexpr int kNotInstalled = 999;
    static constexpr int kMicAlreadyOn = 4;
    static constexpr int kMicAlreadyOff = 5;
    static constexpr int kFocusGranted = 171;
    // The grammar file is no regular file of a grammar's size; the engine is not given it.
    static constexpr int kGrammarFileRefused = 26;

    // Message types.
    static constexpr int kRecognizedText = 105;
    static constexpr int kRecognizedWord = 106;
    static constexpr int kUtterance = 107;
    static constexpr int kEngineError = 113;
    static constexpr int kFocusLost = 114;
    static constexpr int kFocusGrantedMsg = 115;
    static constexpr int kRequestMicOn = 122;
    static constexpr int kRequestMicOff = 123;
    static constexpr int kConnectReply = 124;
    static constexpr int kRecognizedPhrase = 175;

    // Posts a notification number to the game window (the window's speech notification).
    using Poster = std::function<void(int64_t message)>;

    virtual ~SpeechEngine() = default;

    // False when the engine is not installed (its model is missing): every call answers 999.
    virtual bool Installed() const { return true; }

    virtual int SmApiVersionCheck(const std::string& version) = 0;
    virtual int SmOpen() = 0;
    // applicationName, recognize, navigator, the poster in place of the window, connectionId.
    virtual int SmConnect(const std::string& applicationName, int recognize, int navigator,
                          Poster poster, int connectionId) = 0;
    virtual int SmDisconnect() = 0;
    virtual int SmClose() = 0;
    virtual int SmQueryVocabs(std::vector<std::string>& reply) = 0;
    virtual int SmGetVocabList(const std::vector<std::string>& reply,
                               std::vector<std::string>& names) = 0;
    virtual int SmDefineGrammar(const std::string& vocabulary, const std::string& file) = 0;
    virtual int SmEnableVocab(const std::string& vocabulary) = 0;
    virtual int SmDisableVocab(const std::string& vocabulary) = 0;
    virtual int SmReceiveMsg(int64_t notification, SmMessage& message) = 0;
    virtual int SmRecognizeNextWord() = 0;
    virtual int SmMicOn() = 0;
    virtual int SmMicOff() = 0;
    virtual int SmRequestFocus() = 0;
    virtual std::string SmReturnRcDescription(int rc) = 0;

    // The message getters read what SmReceiveMsg filled.
    static int SmGetMsgType(const SmMessage& message, int& type) {
        type = message.type;
        return 0;
    }
    static int SmGetRc(const SmMessage& message, int& rc) {
        rc = message.rc;
        return 0;
    }
    static int SmGetSeverity(const SmMessage& message, int& severity) {
        severity = message.severity;
        return message.severityRc;
    }
    static int SmGetFirmWords(const SmMessage& message, std::vector<std::string>& words) {
        words = message.firmWords;
        return message.firmWordsRc;
    }
    static int SmGetPhraseState(const SmMessage& message, int& state) {
        state = message.phraseState;
        return message.phraseStateRc;
    }
    static int SmGetAnnotations(const SmMessage& message, std::vector<SmAnnotation>& out) {
        out = message.annotations;
        return message.annotationsRc;
    }
};

}  // namespace platform
