/*
 * Gives callers an engine that holds no state, so its calls may come in any order and none changes
 * what a later one answers. The poster handed to SmConnect is dropped, so no notification ever
 * arrives and there is no message to fetch.
 */
#pragma once
// No speech engine: every call answers 999, whose description is "IBM VoiceType not
// installed". The game then runs without voice orders.
#include "platform/speech/SpeechEngine.h"

namespace platform {

class NoSpeechEngine : public SpeechEngine {
public:
    bool Installed() const override { return false; }
    int SmApiVersionCheck(const std::string&) override { return kNotInstalled; }
    int SmOpen() override { return kNotInstalled; }
    int SmConnect(const std::string&, int, int, Poster, int) override { return kNotInstalled; }
    int SmDisconnect() override { return kNotInstalled; }
    int SmClose() override { return kNotInstalled; }
    int SmQueryVocabs(std::vector<std::string>&) override { return kNotInstalled; }
    // The reply vector stays as the caller passed it, here and in SmQueryVocabs, so the result
    // code has to be tested before the names are used.
    int SmGetVocabList(const std::vector<std::string>&, std::vector<std::string>&) override {
        return kNotInstalled;
    }
    int SmDefineGrammar(const std::string&, const std::string&) override { return kNotInstalled; }
    int SmEnableVocab(const std::string&) override { return kNotInstalled; }
    int SmDisableVocab(const std::string&) override { return kNotInstalled; }
    int SmReceiveMsg(int64_t, SmMessage&) override { return kNotInstalled; }
    int SmRecognizeNextWord() override { return kNotInstalled; }
    int SmMicOn() override { return kNotInstalled; }
    int SmMicOff() override { return kNotInstalled; }
    int SmRequestFocus() override { return kNotInstalled; }
    // The code is not looked at: even 0 gets this text.
    std::string SmReturnRcDescription(int) override { return "IBM VoiceType not installed"; }
};

}  // namespace platform
