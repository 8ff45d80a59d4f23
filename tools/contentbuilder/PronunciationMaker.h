#pragma once
// Pronunciations for the grammar's words that the recogniser's dictionary lacks, made from what
// espeak-ng says: its phonemes mapped to the recogniser's phone set, as a dictionary of its own
// beside the grammar. A name is pronounced as a speaker says it, never spelled letter by letter.
#include <set>
#include <string>

namespace platform {
class PronouncingDictionary;
}

namespace PronunciationMaker {

// The recogniser's phones, blank-separated, of espeak-ng's phoneme names of a text as its
// "-x --sep=_" output writes them ("'E_k_s_r_'eI": stress marks, '_' between phonemes, blanks
// between words). Throws ZelError naming a phoneme it has no phones for.
std::string PhonesOf(const std::string& espeakPhonemes);

// espeak-ng's phoneme names of a word in its US English voice; the word reaches the program on
// its input, never as an argument. Throws ZelError when espeak-ng can't be run or says nothing.
std::string EspeakPhonemes(const std::string& word);

// "word PH PH ..." lines (lower case) for each of words that known does not pronounce.
std::string Pronunciations(const std::set<std::string>& words,
                           const platform::PronouncingDictionary& known);

}  // namespace PronunciationMaker
