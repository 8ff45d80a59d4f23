/*
 * Connects to a speech engine, loads a grammar as its vocabulary and turns recognized words into
 * voice messages for the host. Much of this is asynchronous: Open only asks for a connection, and
 * connected_ becomes true when the reply reaches OnEngineMessage. Likewise MicOn asks for the
 * focus, and listening starts at once or when the grant arrives as a message. MicOn also lowers a
 * playing CD track and gives up the game's sound device, which MicOff takes back. Results and
 * failures are shown as text through the host.
 */
#include "sound/SpeechRecognizer.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "core/CAIGameMessages.h"
#include "core/DataFileName.h"
#include "platform/speech/GrammarFile.h"
#include "sound/SoundManager.h"

using platform::SmMessage;
using platform::SpeechEngine;

// The host and the engine must be in place before Open, which uses both. Its result is not passed
// on: the object is built even when the engine is not installed or refuses the connection.
SpeechRecognizer::SpeechRecognizer(Host host, std::unique_ptr<SpeechEngine> engine)
    : host_(std::move(host)), engine_(std::move(engine)) {
    Open();
}

// A failure here still calls the host's show callback, so whatever that callback uses must outlive
// this object.
SpeechRecognizer::~SpeechRecognizer() {
    if (Close() != 0)
        Report("Unable to close connection to engine");
}

int SpeechRecognizer::Open() {
    // A missing engine is returned as a code without any report, unlike the version and open
    // errors below.
    if (!engine_->Installed())
        return SpeechEngine::kNotInstalled;
    int rc = engine_->SmApiVersionCheck("4.0");
    if (rc != 0) {
        ReportError("Version error loading ViaVoice.", rc);
        return rc;
    }
    rc = engine_->SmOpen();
    if (rc != 0) {
        ReportError("Error opening ViaVoice.", rc);
        return rc;
    }
    // Zero here means only that the request was accepted; the outcome comes later as a
    // kConnectReply message.
    return engine_->SmConnect("Ostravane", 1, 0, host_.poster, kConnectionId);
}

// The engine is closed only after a successful disconnect. If the disconnect fails, connected_
// keeps its value and the engine stays open.
int SpeechRecognizer::Close() {
    int rc = engine_->SmDisconnect();
    if (rc == 0) {
        connected_ = false;
        rc = engine_->SmClose();
    }
    return rc;
}

// Looks for vocabularyName_ among the engine's vocabularies, so LoadGrammar sets that name first.
// The return code says whether the query worked; found has a meaning only when it is 0. The
// comparison is exact.
int SpeechRecognizer::FindVocab(bool& found) {
    found = false;
    std::vector<std::string> reply;
    int rc = engine_->SmQueryVocabs(reply);
    if (rc != 0) {
        ReportError("Error on SmQueryVocabs", rc);
        return rc;
    }
    std::vector<std::string> names;
    rc = engine_->SmGetVocabList(reply, names);
    if (rc != 0) {
        ReportError("Error on SmGetVocabList", rc);
        return rc;
    }
    for (const std::string& name : names) {
        if (name == vocabularyName_) {
            found = true;
            break;
        }
    }
    return 0;
}

// The vocabulary is named after the file without folder or extension, in lower case:
// Speech\Orders.txt gives orders. Two files that differ only in folder or extension therefore
// share one name.
int SpeechRecognizer::LoadGrammar(const std::string& path) {
    // The grammar is a data file: '\\' separates folders and letter case is not minded.
    std::string name = std::filesystem::path(DataFileName::WithSlashes(path)).stem().string();
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    vocabularyName_ = name;
    grammarFile_ = DataFileName::ForInput(path);
    bool found = false;
    int rc = FindVocab(found);
    // A vocabulary the engine already knows is only enabled again; its file is neither checked nor
    // defined a second time.
    if (rc == 0 && !found) {
        const std::string problem = platform::GrammarFileProblem(grammarFile_);
        if (!problem.empty()) {
            Report("Speech grammar %s can't be loaded: %s.", path.c_str(), problem.c_str());
            rc = SpeechEngine::kGrammarFileRefused;
        } else {
            rc = engine_->SmDefineGrammar(vocabularyName_, grammarFile_);
            if (rc != 0)
                ReportError("Error on SmDefineGrammar", rc);
        }
    }
    if (rc == 0) {
        rc = engine_->SmEnableVocab(vocabularyName_);
        if (rc == 0) {
            Report("Speech grammar %s loaded.", vocabularyName_.c_str());
            return 0;
        }
        ReportError("Error on SmEnableVocab", rc);
    }
    // After any failure both names are cleared, so UnloadGrammar finds nothing to disable and
    // returns 0.
    vocabularyName_.clear();
    grammarFile_.clear();
    return rc;
}

// The names are forgotten only once the engine has disabled the vocabulary, so a failed call can
// be repeated.
int SpeechRecognizer::UnloadGrammar() {
    if (vocabularyName_.empty())
        return 0;
    const int rc = engine_->SmDisableVocab(vocabularyName_);
    if (rc != 0) {
        ReportError("Error on SmDisableVocab", rc);
        return rc;
    }
    vocabularyName_.clear();
    grammarFile_.clear();
    return 0;
}

// Returns 0 without asking when there is no connection yet. kFocusGranted is a success code, so it
// is passed back but not reported as an error.
int SpeechRecognizer::RequestFocus() {
    if (!connected_)
        return 0;
    const int rc = engine_->SmRequestFocus();
    if (rc != 0 && rc != SpeechEngine::kFocusGranted)
        ReportError("Error on SmRequestFocus", rc);
    return rc;
}

// Fetches the message behind one notification and acts on its type. The result is true on every
// path, including a failed receive, so it says nothing about success.
bool SpeechRecognizer::OnEngineMessage(int64_t notification) {
    SmMessage message;
    const int received = engine_->SmReceiveMsg(notification, message);
    if (received != 0) {
        // Nothing was received: the notification is dropped.
        ReportError("Error on SmReceiveMsg", received);
        return true;
    }
    int type = 0;
    int rc = 0;
    SpeechEngine::SmGetMsgType(message, type);
    SpeechEngine::SmGetRc(message, rc);
    switch (type) {
        case SpeechEngine::kRecognizedText:
            Report("Got SM_RECOGNIZED_TEXT");
            break;
        case SpeechEngine::kRecognizedWord:
            if (rc == 0)
                SendVoiceMessage(message, "Word");
            else
                ReportError("Error on SM_RECOGNIZED_PHRASE", rc);
            break;
        case SpeechEngine::kUtterance:
            break;
        case SpeechEngine::kEngineError:
            ReportSeverity(message, rc);
            break;
        case SpeechEngine::kFocusLost:
            Report("Got SM_FOCUS_LOST");
            break;
        case SpeechEngine::kFocusGrantedMsg:
            Report("Got SM_FOCUS_GRANTED");
            // Listening starts only if MicOn asked for the focus; a grant that follows a plain
            // RequestFocus leaves the microphone alone.
            if (micWanted_)
                StartListening();
            break;
        case SpeechEngine::kRequestMicOn:
            Report("Got SM_REQUEST_MIC_ON");
            // The flag check keeps a repeated request from running MicOn again while the
            // microphone is already wanted.
            if (!micWanted_)
                MicOn();
            break;
        case SpeechEngine::kRequestMicOff:
            Report("Got SM_REQUEST_MIC_OFF");
            if (micWanted_)
                MicOff();
            break;
        case SpeechEngine::kConnectReply:
            if (rc == 0) {
                Report("Connected to engine.");
                connected_ = true;
            } else {
                ReportError("Error on SM_CONNECT_REPLY", rc);
            }
            break;
        case SpeechEngine::kRecognizedPhrase:
            if (rc == 0)
                SendVoiceMessage(message, "Phrase");
            else
                ReportError("Error on SM_RECOGNIZED_PHRASE", rc);
            break;
        default:
            ReportError("*** Received unexpected SM message ***", type);
            break;
    }
    return true;
}

// Joins the recognized words with their annotations, sends them as one message, then asks the
// engine for the next word. Without the words nothing is sent, whereas a missing phrase state or
// missing annotations only fall back to defaults.
int SpeechRecognizer::SendVoiceMessage(const SmMessage& message, const char* label) {
    std::vector<std::string> firm;
    int rc = SpeechEngine::SmGetFirmWords(message, firm);
    if (rc != 0) {
        ReportError("Error on SmGetFirmWords", rc);
        return rc;
    }
    int state = 0;
    if (SpeechEngine::SmGetPhraseState(message, state) != 0)
        state = 0;
    // Only the bit of value 2 counts: state 3 is uncertain and state 1 is not. A state that could
    // not be read was set to 0 above, so it passes as certain.
    const bool uncertain = (state & 2) != 0;
    std::string display = uncertain ? "??" : "";
    std::vector<platform::SmAnnotation> annotations;
    const bool annotated = SpeechEngine::SmGetAnnotations(message, annotations) == 0;
    std::vector<VoiceWord> words;
    words.reserve(firm.size());
    for (size_t i = 0; i < firm.size(); ++i) {
        // The display text is only for the report. The word go with number 7, followed by north
        // without an annotation, is shown as "Phrase: < go:7  north>".
        display += " " + firm[i];
        // A word without its annotation (fewer annotations than words) has none.
        const platform::SmAnnotation* note =
            annotated && i < annotations.size() ? &annotations[i] : nullptr;
        if (note != nullptr && note->type == 2) {
            words.emplace_back(firm[i], "", note->number, VoiceWord::kNumberAnnotation);
            display += ":" + std::to_string(note->number) + " ";
        } else if (note != nullptr && note->type == 4) {
            words.emplace_back(firm[i], note->text, 0, VoiceWord::kTextAnnotation);
            display += ":" + note->text + " ";
        } else {
            words.emplace_back(firm[i], "", 0, VoiceWord::kNoAnnotation);
        }
    }
    Report("%s: <%s>", label, display.c_str());
    // A host without these callbacks gets time 0 and speaker -1 in the message.
    const uint32_t time = host_.gameTime ? host_.gameTime() : 0;
    const int32_t speaker = host_.playerId ? host_.playerId() : -1;
    if (host_.send)
        host_.send(std::make_unique<CAIVoiceMessage>(time, std::move(words), uncertain, speaker));
    // StartListening made the first such request and each handled result makes the next one, which
    // keeps recognition going.
    rc = engine_->SmRecognizeNextWord();
    if (rc != 0)
        ReportError("Error on SmRecognizeNextWord", rc);
    return rc;
}

// Returns whether the severity could be read, not the severity itself. The engine's own code, rc,
// only goes into the report.
int SpeechRecognizer::ReportSeverity(const SmMessage& message, int rc) {
    int severity = 0;
    const int result = SpeechEngine::SmGetSeverity(message, severity);
    const char* text = "*** UNKNOWN SEVERITY ***";
    if (result != 0) {
        text = "*** SM_REPORT_ENGINE_ERROR SmGetSeverityFailed";
    } else {
        static const char* const kTexts[] = {"*** SM_ENGINE_INFO ***", "*** SM_ENGINE_WARNING ***",
                                             "*** SM_ENGINE_ERROR ***",
                                             "*** SM_ENGINE_TERMINAL_ERROR ***"};
        // Severity 2 picks the third text; a value outside 0 to 3, such as 4 or -1, keeps the
        // unknown text and never indexes the table.
        if (severity >= 0 && severity <= 3)
            text = kTexts[severity];
    }
    ReportError(text, rc);
    return result;
}

int SpeechRecognizer::MicOn() {
    if (SoundManager* sounds = host_.sounds ? host_.sounds() : nullptr) {
        // Saved only when not lowered already: a second MicOn keeps the first volume.
        if (sounds->GetCdTrack() != 0 && !cdLowered_) {
            savedCdVolume_ = sounds->GetCdVolume();
            // Integer division: a volume of 100 becomes 20, and anything below 5 becomes 0. MicOff
            // therefore restores the saved value instead of multiplying back.
            sounds->SetCdVolume(savedCdVolume_ / 5);
            cdLowered_ = true;
        }
        sounds->ReleaseDevice();
    }
    int rc = engine_->SmRequestFocus();
    if (rc == 0) {
        // The focus is still to come, so the flag is set now for OnEngineMessage to start
        // listening when the grant arrives.
        micWanted_ = true;
    } else if (rc == SpeechEngine::kFocusGranted) {
        // The focus is already held and listening starts here. The flag is set only if that works,
        // and the caller gets StartListening's code in place of kFocusGranted.
        rc = StartListening();
        if (rc == 0)
            micWanted_ = true;
    } else {
        ReportError("Error on SmRequestFocus", rc);
    }
    return rc;
}

// A microphone that is already on is no error. Even after a real microphone error the next word is
// requested, and that request alone decides the result.
int SpeechRecognizer::StartListening() {
    const int mic = engine_->SmMicOn();
    if (mic != 0 && mic != SpeechEngine::kMicAlreadyOn)
        ReportError("Error in SmMicOn", mic);
    const int rc = engine_->SmRecognizeNextWord();
    if (rc == 0)
        Report("Microphone on");
    else
        ReportError("Error on SmRecognizeNextWord", rc);
    return rc;
}

// An already closed microphone counts as success; after another error micWanted_ stays set. The
// sound device is taken back whatever the engine answered.
int SpeechRecognizer::MicOff() {
    const int rc = engine_->SmMicOff();
    if (rc == 0 || rc == SpeechEngine::kMicAlreadyOff)
        micWanted_ = false;
    else
        ReportError("Error on SmMicOff", rc);
    if (SoundManager* sounds = host_.sounds ? host_.sounds() : nullptr) {
        sounds->ReacquireDevice();
        if (sounds->GetCdTrack() != 0 && cdLowered_)
            sounds->SetCdVolume(savedCdVolume_);
    }
    // Cleared in every case, so the next MicOn saves the CD volume afresh.
    cdLowered_ = false;
    return rc;
}

void SpeechRecognizer::ReportError(const std::string& text, int rc) {
    // The texts go in as arguments, not as the format, so a percent sign in them is printed as it
    // is.
    Report("%s: rc=%d: %s", text.c_str(), rc, engine_->SmReturnRcDescription(rc).c_str());
}

void SpeechRecognizer::Report(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Cuts the text to 255 characters and ends it with a null. A long phrase is shortened only on
    // display, since the voice message carries its own words.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (host_.show)
        host_.show(text);
}
