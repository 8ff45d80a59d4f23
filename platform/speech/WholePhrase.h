#pragma once
// Whether words lead through a grammar from its start to its end: a whole phrase of it, as
// opposed to the start of one ("Bravo, go to" before its place) or no phrase at all.
#include <string>

struct fsg_model_s;

namespace platform {

// words: the grammar's tokens, blank-separated, as the recogniser's hypothesis holds them.
bool IsWholePhrase(fsg_model_s* fsg, const std::string& words);

// The same for the public rule of a JSGF grammar given as text; false for a grammar that can't
// be read or has no public rule.
bool JsgfTakesWholePhrase(const std::string& jsgf, const std::string& words);

}  // namespace platform
