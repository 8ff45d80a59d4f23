#include "platform/speech/PocketSphinxEngine.h"

#include <pocketsphinx.h>

#include <filesystem>
#include <sstream>

namespace platform {

void PocketSphinxEngine::DecoderFree::operator()(ps_decoder_s* decoder) const {
    ps_free(decoder);
}

std::unique_ptr<SpeechEngine> PocketSphinxEngine::CreateForGame() {
    return std::make_unique<PocketSphinxEngine>(kModelFolder, CreateSpeechAudioSource());
}

PocketSphinxEngine::PocketSphinxEngine(std::string modelFolder,
                                       std::unique_ptr<SpeechAudioSource> source)
    : modelFolder_(std::move(modelFolder)), source_(std::move(source)) {}

PocketSphinxEngine::~PocketSphinxEngine() {
    StopThread();
    if (source_ != nullptr)
        source_->Stop();
}

bool PocketSphinxEngine::Installed() const {
    std::error_code error;
    return std::filesystem::is_regular_file(modelFolder_ + "/en-us/mdef", error) &&
           std::filesystem::is_regular_file(modelFolder_ + "/cmudict-en-us.dict", error);
}

int PocketSphinxEngine::SmApiVersionCheck(const std::string& version) {
    if (!Installed())
        return kNotInstalled;
    return version == "4.0" ? 0 : kVersionMismatch;
}

int PocketSphinxEngine::SmOpen() {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    if (decoder_ != nullptr)
        return kAlreadyOpen;
    // The dictionary starts empty: a grammar adds its own tokens (SmDefineGrammar).
    std::vector<std::string> args = {
        "-hmm", modelFolder_ + "/en-us", "-dict", "/dev/null", "-logfn", "/dev/null"};
    // Chosen on the voice order bench (README): the 16 best Gaussians of the model scored per
    // frame in place of 4; no spectral noise subtraction, which blurred clean speech of other
    // voices and accents more than it helped in loud noise; and word and phone insertion
    // penalties that keep the grammar from stringing short words ("and", a squad) into a phrase.
    args.insert(args.end(), {"-topn", "16", "-remove_noise", "no", "-wip", "0.1", "-pip", "0.5"});
    // Speech ends after a quarter second of silence; the recognition thread waits for another
    // quarter when what it heard so far is no whole phrase.
    args.insert(args.end(), {"-vad_postspeech", "25"});
    // The default search decodes free phones (context-independent, fast), which a phrase's
    // confidence is measured against; without the phone model every phrase is taken as sure.
    const std::string phones = modelFolder_ + "/en-us-phone.lm.bin";
    std::error_code error;
    if (std::filesystem::is_regular_file(phones, error))
        args.insert(args.end(), {"-allphone", phones, "-allphone_ci", "yes"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    cmd_ln_t* config =
        cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), FALSE);
    if (config == nullptr)
        return kDecoderFailed;
    decoder_.reset(ps_init(config));
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    return decoder_ != nullptr ? 0 : kDecoderFailed;
}

int PocketSphinxEngine::SmConnect(const std::string&, int, int, Poster poster, int) {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (decoder_ == nullptr)
            return kNotOpen;
    }
    std::lock_guard<std::mutex> hold(lock_);
    poster_ = std::move(poster);
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread(&PocketSphinxEngine::Run, this);
    }
    connected_ = true;
    SmMessage reply;
    reply.type = kConnectReply;
    PostLocked(std::move(reply));
    return 0;
}

int PocketSphinxEngine::SmDisconnect() {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!connected_)
            return kNotConnected;
    }
    SmMicOff();
    StopThread();
    std::lock_guard<std::mutex> hold(lock_);
    connected_ = false;
    poster_ = nullptr;
    return 0;
}

int PocketSphinxEngine::SmClose() {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (connected_)
            return kBusy;
        messages_.clear();
    }
    std::lock_guard<std::mutex> hold(decoderLock_);
    if (decoder_ == nullptr)
        return kNotOpen;
    decoder_.reset();
    vocabularies_.clear();
    enabled_.clear();
    return 0;
}

void PocketSphinxEngine::StopThread() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int PocketSphinxEngine::SmReceiveMsg(int64_t notification, SmMessage& message) {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = messages_.find(notification);
    if (found == messages_.end())
        return kNoSuchMessage;
    message = std::move(found->second);
    messages_.erase(found);
    return 0;
}

void PocketSphinxEngine::PostLocked(SmMessage message) {
    const int64_t number = nextMessage_++;
    messages_.emplace(number, std::move(message));
    if (poster_)
        poster_(number);
}

int PocketSphinxEngine::SmRequestFocus() {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(lock_);
    return connected_ ? kFocusGranted : kNotConnected;
}

int PocketSphinxEngine::SmRecognizeNextWord() {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (enabled_.empty())
            return kNoVocabEnabled;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!connected_)
            return kNotConnected;
        armed_ = true;
    }
    wake_.notify_all();
    return 0;
}

int PocketSphinxEngine::SmMicOn() {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!connected_)
            return kNotConnected;
        if (micOn_)
            return kMicAlreadyOn;
        if (source_ == nullptr || !source_->Start())
            return kNoMicrophone;
        micOn_ = true;
    }
    wake_.notify_all();
    return 0;
}

int PocketSphinxEngine::SmMicOff() {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!micOn_)
            return kMicAlreadyOff;
        micOn_ = false;
        source_->Stop();
    }
    wake_.notify_all();
    return 0;
}

std::string PocketSphinxEngine::SmReturnRcDescription(int rc) {
    switch (rc) {
        case 0:
            return "Success.";
        case kNotOpen:
            return "The speech engine is not open.";
        case kAlreadyOpen:
            return "The speech engine is already open.";
        case kNotConnected:
            return "Not connected to the speech engine.";
        case kMicAlreadyOn:
            return "The microphone is already on.";
        case kMicAlreadyOff:
            return "The microphone is already off.";
        case kVersionMismatch:
            return "The speech engine does not offer that interface version.";
        case kGrammarUnreadable:
            return "The grammar file can't be read as a JSGF grammar.";
        case kNoPublicRule:
            return "The grammar has no public rule.";
        case kUnpronounceable:
            return "A word of the grammar has no pronunciation.";
        case kNoSuchVocab:
            return "No such vocabulary.";
        case kBusy:
            return "The speech engine is busy.";
        case kNoVocabEnabled:
            return "No vocabulary is enabled.";
        case kGrammarFileRefused:
            return "The grammar file is not a regular file of a grammar's size.";
        case kNoMicrophone:
            return "The microphone can't be opened.";
        case kNoSuchMessage:
            return "No engine message has that number.";
        case kDecoderFailed:
            return "The recogniser can't be started with the acoustic model.";
        case kFocusGranted:
            return "Focus granted: listening may start.";
        case kNotInstalled:
            return "IBM VoiceType not installed";
        default:
            return "Unknown return code.";
    }
}

SmMessage PocketSphinxEngine::PhraseMessage(const std::string& hypothesis) {
    SmMessage message;
    message.type = kRecognizedPhrase;
    std::istringstream tokens(hypothesis);
    for (std::string token; tokens >> token;) {
        SmAnnotation annotation;
        const size_t colon = token.find(':');
        if (colon != std::string::npos) {
            annotation.type = 4;
            annotation.text = token.substr(colon + 1);
            token.resize(colon);
        }
        message.firmWords.push_back(token);
        message.annotations.push_back(annotation);
    }
    return message;
}

}  // namespace platform
