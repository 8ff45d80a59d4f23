#include "platform/speech/PocketSphinxEngine.h"

#include <pocketsphinx.h>

#include <cstdlib>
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

PocketSphinxEngine::Decoder PocketSphinxEngine::MakeDecoder(DecoderUse use, bool removeNoise,
                                                            int postSpeechFrames) const {
    // The dictionary starts empty: a grammar adds its own tokens (SmDefineGrammar).
    std::vector<std::string> args = {
        "-hmm", modelFolder_ + "/en-us", "-dict", "/dev/null", "-logfn", "/dev/null"};
    // Chosen on the voice order bench (README): the 16 best Gaussians of the model scored per
    // frame in place of 4; and word and phone insertion penalties that keep the grammar from
    // stringing short words ("and", a squad) into a phrase.
    args.insert(args.end(), {"-topn", "16", "-wip", "0.1", "-pip", "0.5"});
    // The grammar's search of a quiet phrase takes silence between and around words as likely
    // as a word (-silprob 1 in place of 0.005): else the first word stretches over the silence
    // before it, and a short name ("Blue") takes the place of the one said ("Mamba"). All 380
    // orders of the bench 91% right to 95%, British voice at 175 words a minute 87% to 97%,
    // female voice 82% to 95%. It keeps far less likely paths than by default too (beams 1e-60
    // and word beam 1e-50 in place of 1e-48 and 7e-29), which more often find a whole phrase
    // (with the defaults, 94% right, some phrases none). A noisy phrase's search keeps the
    // defaults (with these, white noise 10 dB below the speech 79% to 74%: it hears the noise
    // as more words).
    if (use == DecoderUse::kPhrase && !removeNoise)
        args.insert(args.end(),
                    {"-silprob", "1.0", "-beam", "1e-60", "-wbeam", "1e-50", "-pbeam", "1e-60"});
    args.insert(args.end(), {"-remove_noise", removeNoise ? "yes" : "no", "-vad_postspeech",
                             std::to_string(postSpeechFrames)});
    // The default search decodes free phones (context-independent, fast), which a phrase's
    // confidence is measured against; without the phone model every phrase is taken as sure.
    const std::string phones = modelFolder_ + "/en-us-phone.lm.bin";
    std::error_code error;
    if (use == DecoderUse::kPhones && std::filesystem::is_regular_file(phones, error))
        args.insert(args.end(), {"-allphone", phones, "-allphone_ci", "yes"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    cmd_ln_t* config =
        cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(argv.size()), argv.data(), FALSE);
    if (config == nullptr)
        return nullptr;
    Decoder decoder(ps_init(config));
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    return decoder;
}

std::vector<ps_decoder_s*> PocketSphinxEngine::GrammarDecoders() const {
    return {live_.get(), quiet_.grammar.get(), noisy_.grammar.get()};
}

int PocketSphinxEngine::SmOpen() {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    std::lock_guard<std::mutex> holdFinal(finalLock_);
    if (live_ != nullptr)
        return kAlreadyOpen;
    // Listening notices the silence after speech at a tenth of a second, when the phrase's
    // decoding starts while the rest of the silence that ends it is awaited (Listen). The
    // phrase is decoded without spectral noise subtraction, which blurs clean speech of other
    // voices and accents, unless it was heard in loud noise.
    live_ = MakeDecoder(DecoderUse::kListening, false, kNoticeSilenceFrames);
    quiet_.grammar = MakeDecoder(DecoderUse::kPhrase, false, kPhraseSilenceFrames);
    quiet_.phones = MakeDecoder(DecoderUse::kPhones, false, kPhraseSilenceFrames);
    noisy_.grammar = MakeDecoder(DecoderUse::kPhrase, true, kPhraseSilenceFrames);
    noisy_.phones = MakeDecoder(DecoderUse::kPhones, true, kPhraseSilenceFrames);
    if (live_ == nullptr || quiet_.grammar == nullptr || quiet_.phones == nullptr ||
        noisy_.grammar == nullptr || noisy_.phones == nullptr) {
        live_.reset();
        quiet_ = {};
        noisy_ = {};
        return kDecoderFailed;
    }
    return 0;
}

int PocketSphinxEngine::SmConnect(const std::string&, int, int, Poster poster, int) {
    if (!Installed())
        return kNotInstalled;
    {
        std::lock_guard<std::mutex> hold(decoderLock_);
        if (live_ == nullptr)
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
    std::lock_guard<std::mutex> holdFinal(finalLock_);
    if (live_ == nullptr)
        return kNotOpen;
    live_.reset();
    quiet_ = {};
    noisy_ = {};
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
