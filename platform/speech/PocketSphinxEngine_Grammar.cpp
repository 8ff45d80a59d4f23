// Vocabularies: JSGF grammars compiled into the decoder's searches, their tokens pronounced from
// the model's dictionary.
#include <ckd_alloc.h>
#include <fsg_model.h>
#include <jsgf.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/DataFileName.h"
#include "platform/speech/GrammarFile.h"
#include "platform/speech/PocketSphinxEngine.h"
#include "platform/speech/PronouncingDictionary.h"

namespace platform {
namespace {

// The spoken part of a token: what comes before its annotation.
std::string WordOf(const std::string& token) {
    // Without a ":" find gives npos, and substr then returns the whole token.
    return token.substr(0, token.find(':'));
}

// Drops this code's reference when SmDefineGrammar returns, early or not; a search made by
// ps_set_fsg holds its own.
struct FsgFree {
    void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};

}  // namespace

int PocketSphinxEngine::SmQueryVocabs(std::vector<std::string>& reply) {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    if (live_ == nullptr)
        return kNotOpen;
    // The names stand in the order they were first defined, whether enabled or not.
    reply = vocabularies_;
    return 0;
}

int PocketSphinxEngine::SmGetVocabList(const std::vector<std::string>& reply,
                                       std::vector<std::string>& names) {
    if (!Installed())
        return kNotInstalled;
    // The reply of SmQueryVocabs is already the list of names, so this needs neither an open
    // engine nor a lock.
    names = reply;
    return 0;
}

// Checks, parses and compiles the grammar before touching the decoders, then adds its words, then
// installs the searches. The name enters vocabularies_ last, so SmEnableVocab can't pick a new
// vocabulary that some decoder failed to take.
int PocketSphinxEngine::SmDefineGrammar(const std::string& vocabulary, const std::string& file) {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    // Waits for a phrase still being decoded, since the words and searches of quiet_ and noisy_
    // change below.
    std::lock_guard<std::mutex> holdFinal(finalLock_);
    if (live_ == nullptr)
        return kNotOpen;
    // Defining a vocabulary again replaces its search, which the running utterance is using; a
    // vocabulary that isn't enabled passes.
    if (vocabulary == enabled_ && inUtterance_)
        return kBusy;
    if (!GrammarFileProblem(file).empty())
        return kGrammarFileRefused;
    const std::unique_ptr<jsgf_t, void (*)(jsgf_t*)> grammar(jsgf_parse_file(file.c_str(), nullptr),
                                                             jsgf_grammar_free);
    if (grammar == nullptr)
        return kGrammarUnreadable;
    // This one rule is where the grammar starts; other rules count only as far as it refers to
    // them.
    jsgf_rule_t* rule = jsgf_get_public_rule(grammar.get());
    if (rule == nullptr)
        return kNoPublicRule;
    // Each decoder gets a search of its own, made with its own log base.
    std::vector<std::unique_ptr<fsg_model_t, FsgFree>> fsgs;
    for (ps_decoder_t* decoder : GrammarDecoders()) {
        // The language weight is worked into the grammar's probabilities as it is compiled, so it
        // comes from the decoder that will search it.
        const float weight = cmd_ln_float32_r(ps_get_config(decoder), "-lw");
        fsgs.emplace_back(jsgf_build_fsg(grammar.get(), rule, ps_get_logmath(decoder), weight));
        if (fsgs.back() == nullptr)
            return kGrammarUnreadable;
    }

    std::set<std::string> tokens;
    // All the models come from the same rule, so the first one's words stand for all.
    for (int i = 0; i < fsg_model_n_word(fsgs[0].get()); ++i)
        tokens.insert(fsg_model_word_str(fsgs[0].get(), i));
    std::set<std::string> words;
    for (const std::string& token : tokens)
        words.insert(WordOf(token));
    // The model's dictionary first; words it lacks from the pronunciations beside the grammar.
    PronouncingDictionary dictionary;
    const std::set<std::string> wanted = PronouncingDictionary::WordsOf(words);
    if (!dictionary.Load(modelFolder_ + "/cmudict-en-us.dict", wanted))
        return kNotInstalled;
    const std::string own = DataFileName::ForInput(PronunciationsOf(file));
    // The file beside the grammar is optional: a missing one is passed over, but one that is there
    // and can't be used refuses the whole grammar.
    if (std::filesystem::exists(own) &&
        (!GrammarFileProblem(own).empty() || !dictionary.Load(own, wanted)))
        return kGrammarFileRefused;
    for (const std::string& token : tokens) {
        // Asking live_ is enough, as words are added to every grammar decoder alike. A token known
        // from an earlier grammar keeps the pronunciations it got then, until SmClose frees the
        // decoders. The string returned is the caller's to free.
        if (char* known = ps_lookup_word(live_.get(), token.c_str())) {
            ckd_free(known);
            continue;
        }
        // Every way of saying it: the first as the token, the others as its alternates
        // "token(2)", ..., which the grammar's search follows as well.
        const std::vector<std::string> ways = dictionary.Pronunciations(WordOf(token));
        if (ways.empty())
            return kUnpronounceable;
        for (size_t way = 0; way < ways.size(); ++way) {
            // Three ways of saying "Go:1" become "Go:1", "Go:1(2)" and "Go:1(3)".
            const std::string entry =
                way == 0 ? token : token + "(" + std::to_string(way + 1) + ")";
            // FALSE leaves the active search alone for each word; the searches installed below are
            // built with all the words present.
            for (ps_decoder_t* decoder : GrammarDecoders())
                if (ps_add_word(decoder, entry.c_str(), ways[way].c_str(), FALSE) < 0)
                    return kUnpronounceable;
        }
    }
    const std::vector<ps_decoder_t*> decoders = GrammarDecoders();
    // GrammarDecoders lists the decoders in a fixed order, so fsgs[i] is the model compiled with
    // the log base of decoders[i]. The words have to be in by now: a search can't be made over a
    // word its dictionary lacks.
    for (size_t i = 0; i < fsgs.size(); ++i)
        if (ps_set_fsg(decoders[i], vocabulary.c_str(), fsgs[i].get()) < 0)
            return kGrammarUnreadable;
    // A vocabulary defined again has new searches but is still listed once.
    if (std::find(vocabularies_.begin(), vocabularies_.end(), vocabulary) == vocabularies_.end())
        vocabularies_.push_back(vocabulary);
    return 0;
}

int PocketSphinxEngine::SmEnableVocab(const std::string& vocabulary) {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    std::lock_guard<std::mutex> holdFinal(finalLock_);
    if (live_ == nullptr)
        return kNotOpen;
    if (std::find(vocabularies_.begin(), vocabularies_.end(), vocabulary) == vocabularies_.end())
        return kNoSuchVocab;
    // Any utterance blocks this, whichever vocabulary it uses, because the decoder's active search
    // can't be switched in the middle of one.
    if (inUtterance_)
        return kBusy;
    for (ps_decoder_t* decoder : GrammarDecoders())
        if (ps_set_search(decoder, vocabulary.c_str()) < 0)
            return kNoSuchVocab;
    // One vocabulary is enabled at a time: this name replaces the former one, and only after every
    // decoder has switched.
    enabled_ = vocabulary;
    return 0;
}

int PocketSphinxEngine::SmDisableVocab(const std::string& vocabulary) {
    if (!Installed())
        return kNotInstalled;
    std::lock_guard<std::mutex> hold(decoderLock_);
    std::lock_guard<std::mutex> holdFinal(finalLock_);  // a phrase's decoding reads enabled_
    if (live_ == nullptr)
        return kNotOpen;
    if (vocabulary != enabled_)
        return kNoSuchVocab;
    // The decoders keep their search; the empty name alone makes SmRecognizeNextWord answer
    // kNoVocabEnabled and Listen disarm. Unlike enabling, this is allowed during an utterance.
    enabled_.clear();
    return 0;
}

}  // namespace platform
