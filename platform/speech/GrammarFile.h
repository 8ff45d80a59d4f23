#pragma once
// The files a grammar is made of (the grammar and the pronunciations beside it) are checked
// before the engine reads them: the engine's own reader ends the process on a folder and reads
// a device without end.
#include <cstdint>
#include <string>

namespace platform {

// The largest grammar or pronunciation file the engine is given.
constexpr std::uintmax_t kMaxGrammarFileBytes = 4u << 20;

// Why path can't be given to the engine: empty for a regular file (a link to one counts) of at
// most kMaxGrammarFileBytes.
std::string GrammarFileProblem(const std::string& path);

// The pronunciations that go with a grammar file: the same name with the extension ".dict".
std::string PronunciationsOf(const std::string& grammarPath);

}  // namespace platform
