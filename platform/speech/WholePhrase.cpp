/*
 * Checks a word sequence by walking a sphinxbase grammar automaton with a set of possible states.
 * Close first adds what can be reached without a word; each token then replaces the set with the
 * targets of its arcs, closed again. The words are a whole phrase when the final state is in the
 * last set.
 */
#include "platform/speech/WholePhrase.h"

#include <fsg_model.h>
#include <jsgf.h>
#include <logmath.h>

#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Adds the states reached from states without a word.
void Close(fsg_model_t* fsg, std::set<int32>& states) {
    std::vector<int32> open(states.begin(), states.end());
    while (!open.empty()) {
        const int32 state = open.back();
        open.pop_back();
        for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc != nullptr;
             arc = fsg_arciter_next(arc)) {
            const fsg_link_t* link = fsg_arciter_get(arc);
            // A negative word id marks an arc that takes no word. Only a newly inserted state is
            // queued, so cycles of such arcs come to an end.
            if (link != nullptr && fsg_link_wid(link) < 0 &&
                states.insert(fsg_link_to_state(link)).second)
                open.push_back(fsg_link_to_state(link));
        }
    }
}

}  // namespace

bool IsWholePhrase(fsg_model_s* fsg, const std::string& words) {
    std::set<int32> states = {fsg_model_start_state(fsg)};
    Close(fsg, states);
    std::istringstream tokens(words);
    for (std::string word; tokens >> word;) {
        // A word unknown to the grammar can't lie on any arc, so the walk ends here.
        const int32 wid = fsg_model_word_id(fsg, word.c_str());
        if (wid < 0)
            return false;
        std::set<int32> next;
        for (const int32 state : states)
            for (fsg_arciter_t* arc = fsg_model_arcs(fsg, state); arc != nullptr;
                 arc = fsg_arciter_next(arc)) {
                const fsg_link_t* link = fsg_arciter_get(arc);
                if (link != nullptr && fsg_link_wid(link) == wid)
                    next.insert(fsg_link_to_state(link));
            }
        Close(fsg, next);
        states = std::move(next);
    }
    // An empty set, left when no arc took a word, fails here too.
    return states.count(fsg_model_final_state(fsg)) != 0;
}

bool JsgfTakesWholePhrase(const std::string& jsgf, const std::string& words) {
    const std::unique_ptr<jsgf_t, void (*)(jsgf_t*)> grammar(
        jsgf_parse_string(jsgf.c_str(), nullptr), jsgf_grammar_free);
    // A grammar that didn't parse is null; unique_ptr then skips its deleter.
    jsgf_rule_t* rule = grammar != nullptr ? jsgf_get_public_rule(grammar.get()) : nullptr;
    if (rule == nullptr)
        return false;
    const std::unique_ptr<logmath_t, int (*)(logmath_t*)> logmath(logmath_init(1.0001, 0, 0),
                                                                  logmath_free);
    // Declared last, the automaton is freed first, before logmath and grammar.
    const std::unique_ptr<fsg_model_t, int (*)(fsg_model_t*)> fsg(
        jsgf_build_fsg(grammar.get(), rule, logmath.get(), 1.0), fsg_model_free);
    return fsg != nullptr && IsWholePhrase(fsg.get(), words);
}

}  // namespace platform
