/*
 * Turns the split lines of the texture list into checked plans and answers look-ups by name. Parse
 * takes each line through its fields from left to right, reports the first bad one through the
 * line itself, and appends the finished plan to a vector while a map keeps its index under the
 * upper-case name. Find upper-cases its argument the same way, so the two must keep sharing one
 * spelling rule.
 */
#include "tools/contentbuilder/TextureCatalogue.h"

#include <algorithm>
#include <cctype>

#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/TexturePainter.h"

namespace {

// The lambda takes unsigned char because toupper is undefined for a negative char, which bytes
// above 127 can be.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The keyword stands at `at` and its three values right after it, so "base" at word 4 reads words
// 5 to 7.
Rgb ReadColour(const SourceLine& line, std::size_t at, const char* label) {
    line.ExpectKeyword(at, label);
    Rgb colour{line.Integer(at + 1, "a red value"), line.Integer(at + 2, "a green value"),
               line.Integer(at + 3, "a blue value")};
    for (int channel : {colour.red, colour.green, colour.blue}) {
        if (channel < 0 || channel > 255) {
            line.Fail("colour values run from 0 to 255");
        }
    }
    return colour;
}

bool ValidName(const std::string& name) {
    return !name.empty() && name.size() <= 40 &&
           std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace

std::string TexturePlan::ListName() const {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower + ".tga";
}

std::string TexturePlan::FileName() const {
    return "TGA/" + name + ".TGA";
}

// Each line must hold at least one word, since words[0] is read unchecked. The checks rely on Fail
// not returning: the code after them uses the value as good.
void TextureCatalogue::Parse(const std::vector<SourceLine>& lines) {
    for (const SourceLine& line : lines) {
        if (line.words[0] != "texture") {
            line.Fail("unknown keyword '" + line.words[0] + "' (expected 'texture')");
        }
        TexturePlan plan;
        plan.name = Upper(line.Word(1, "a name"));
        if (!ValidName(plan.name)) {
            line.Fail("texture names are letters, digits, '_' and '-', up to 40 of them");
        }
        // The game takes names starting with "anim_" for animated textures.
        if (plan.name.rfind("ANIM_", 0) == 0) {
            line.Fail("texture names may not start with 'anim_'");
        }
        if (byName_.count(plan.name) != 0) {
            line.Fail("texture '" + plan.name + "' is defined twice");
        }
        plan.pattern = line.Word(2, "a pattern");
        if (!TexturePainter::KnowsPattern(plan.pattern)) {
            line.Fail("unknown pattern '" + plan.pattern + "'");
        }
        plan.size = line.Integer(3, "a size");
        // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64
        // and is refused.
        if (plan.size < 16 || plan.size > 256 || (plan.size & (plan.size - 1)) != 0) {
            line.Fail("texture sizes are powers of two from 16 to 256");
        }
        plan.base = ReadColour(line, 4, "base");
        plan.line = ReadColour(line, 8, "line");
        // Twelve words make a full line without a repeat, in which case the plan keeps its
        // default.
        if (line.words.size() > 12) {
            if (line.words[12] != "repeat") {
                line.Fail("unexpected '" + line.words[12] + "' (expected 'repeat')");
            }
            plan.repeat = line.Number(13, "the world units of one repeat");
            if (plan.repeat <= 0.0f) {
                line.Fail("the repeat must be above 0");
            }
            line.ExpectAtMost(14);
        }
        // The index must be taken before the push, and the name used before the plan is moved
        // from.
        byName_[plan.name] = textures_.size();
        textures_.push_back(std::move(plan));
    }
}

// The pointer leads into the vector, so a later Parse that adds textures can invalidate it.
const TexturePlan* TextureCatalogue::Find(const std::string& name) const {
    const auto it = byName_.find(Upper(name));
    return it == byName_.end() ? nullptr : &textures_[it->second];
}
