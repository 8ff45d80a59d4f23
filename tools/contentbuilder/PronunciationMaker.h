#pragma once
// Pronunciations for the grammar's words that the recogniser's dictionary lacks, made from what
// espeak-ng says: its phonemes mapped to the recogniser's phone set, as a dictionary of its own
// beside the grammar. A name is pronounced as a speaker says it, never spelled letter by letter.
// Each word is read in a US and a British voice, so that either accent is heard.
#include <set>
#include <string>
#include <vector>

namespace platform {
class PronouncingDictionary;
}

namespace PronunciationMaker {

enum class Accent { American, British };

// The recogniser's phones, blank-separated, of espeak-ng's phoneme names of a text as its
// "-x --sep=_" output writes them ("'E_k_s_r_'eI": stress marks, '_' between phonemes, blanks
// between words), as a speaker of the accent says them (espeak-ng names a vowel alike in both).
// Throws ZelError naming a phoneme it has no phones for.
std::string PhonesOf(const std::string& espeakPhonemes, Accent accent = Accent::American);

// espeak-ng's phoneme names of each word, in the accent's voice; the words reach the program on
// its input, never as arguments. Throws ZelError when espeak-ng can't be run or says nothing for
// a word.
std::vector<std::string> EspeakPhonemes(const std::vector<std::string>& words, Accent accent);
// The same for one word in the US voice.
std::string EspeakPhonemes(const std::string& word);

// "word PH PH ..." lines (lower case), alternates as "word(2) ...": for each of words, the
// readings of both accents that are not among known's pronunciations of it.
std::string Pronunciations(const std::set<std::string>& words,
                           const platform::PronouncingDictionary& known);

}  // namespace PronunciationMaker
