/*
 * Builds elements from the sections of one screen file. ReadElement picks a factory by the
 * section's Type, and the new element's constructor calls back into the Read methods for its own
 * keys. A HudList calls ReadElement again for its children, so nesting is recursion. The chain is
 * passed in by reference and spans the files read for one tree; its path of open sections and its
 * element count are what bound that recursion.
 */
#include "ui/HudScreenParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/ZelError.h"
#include "ui/HudButton.h"
#include "ui/HudContext.h"
#include "ui/HudGauge.h"
#include "ui/HudImage.h"
#include "ui/HudLines.h"
#include "ui/HudList.h"
#include "ui/HudScreenCache.h"
#include "ui/HudText.h"
#include "ui/HudViewWindow.h"

namespace {

// Gives the constructors of the different kinds one common signature, so that they fit into a
// single table.
template <class Kind>
std::unique_ptr<HudElement> Make(HudScreenParser& parser, const std::string& section) {
    return std::make_unique<Kind>(parser, section);
}

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 127 become where char is signed.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HudScreenParser::HudScreenParser(std::istream& in, const std::string& fileName,
                                 HudScreenCache& cache, Chain& chain)
    : ini_(in), fileName_(fileName), cache_(cache), chain_(chain) {
    factories_ = {{"List", Make<HudList>},         {"Lines", Make<HudLines>},
                  {"PolyLine", Make<HudPolyLine>}, {"Polygon", Make<HudPolygon>},
                  {"Points", Make<HudPoints>},     {"Gauge", Make<HudGauge>},
                  {"Text", Make<HudText>},         {"Button", Make<HudButton>},
                  {"Image", Make<HudImage>},       {"ViewWindow", Make<HudViewWindow>}};
    // Without these keys both scales are 1 and the coordinates in the file are used as they stand.
    scaleX_ = ini_.GetFloat("Info", "ScaleX", 1.0f);
    scaleY_ = ini_.GetFloat("Info", "ScaleY", 1.0f);
    // Every coordinate is divided by the scales.
    if (!std::isfinite(scaleX_) || scaleX_ == 0.0f)
        throw ZelError("Bad ScaleX in HUD screen " + fileName_ + ".");
    if (!std::isfinite(scaleY_) || scaleY_ == 0.0f)
        throw ZelError("Bad ScaleY in HUD screen " + fileName_ + ".");
}

const HudContext& HudScreenParser::GetContext() const {
    return cache_.GetContext();
}

std::unique_ptr<HudElement> HudScreenParser::ReadElement(const std::string& section) {
    // The reader would take an empty name for the first section of all.
    if (section.empty())
        return nullptr;
    std::string kind;
    ini_.GetString(section, "Type", kind, "");
    if (kind.empty())
        return nullptr;
    // An unknown type gives null rather than an error, so one such section leaves its place empty
    // and the rest of the screen still loads.
    const auto factory = factories_.find(kind);
    if (factory == factories_.end())
        return nullptr;
    // The file is part of the id because different files may use the same section name. Upper case
    // makes spellings that differ only in letter case count as one section.
    const std::string id = Upper(fileName_) + "|" + Upper(section);
    std::vector<std::string>& sections = chain_.sections;
    // The path holds only sections still being read, so a section may appear twice side by side
    // but not inside itself: if A lists B and B lists A, the inner A is null.
    if (sections.size() >= kMaxDepth ||
        std::find(sections.begin(), sections.end(), id) != sections.end())
        return nullptr;
    // The depth limit alone does not bound the work: if each list names the next one twice, ten
    // steps down there are already 1024 elements. This count is not lowered when a section ends,
    // so it covers the whole tree, and passing the limit gives up the screen instead of leaving a
    // gap.
    if (++chain_.elements > kMaxElements)
        throw ZelError("Too many elements in HUD screen " + fileName_ + ".");
    sections.push_back(id);
    // The destructor takes the section off the path on return and also when the element's
    // constructor throws, so the path stays true for whoever holds the chain.
    struct Leave {
        std::vector<std::string>& sections;
        ~Leave() { sections.pop_back(); }
    } leave{sections};
    return factory->second(*this, section);
}

// With ScaleX = 640, an X1 of 320 becomes 0.5. The division needs no check because the constructor
// has refused zero and non-finite scales.
Vertex2 HudScreenParser::ReadPoint(const std::string& section, int n) const {
    const std::string number = std::to_string(n);
    return Vertex2(ini_.GetFloat(section, "X" + number, 0.0f) / scaleX_,
                   ini_.GetFloat(section, "Y" + number, 0.0f) / scaleY_);
}

// Missing parts count as 1, so a section without colour keys is opaque white and one that gives
// only Green = 0 and Blue = 0 is red.
Vertex4 HudScreenParser::ReadColor(const std::string& section) const {
    return Vertex4(ini_.GetFloat(section, "Red", 1.0f), ini_.GetFloat(section, "Green", 1.0f),
                   ini_.GetFloat(section, "Blue", 1.0f), ini_.GetFloat(section, "Alpha", 1.0f));
}

namespace {

const HudBindings* BindingsOf(const HudScreenParser& parser) {
    return parser.GetContext().bindings;
}

}  // namespace

// Like the four lookups after it, resolves the name once, while the screen is read. The result is
// null without bindings or for an unknown name, so an element has to test it before calling.
HudBindings::ValueFunc HudScreenParser::ReadValueFunc(const std::string& section,
                                                      const std::string& key) const {
    const HudBindings* bindings = BindingsOf(*this);
    return bindings != nullptr ? bindings->FindValueFunc(ReadString(section, key)) : nullptr;
}

HudBindings::ColorFunc HudScreenParser::ReadColorFunc(const std::string& section,
                                                      const std::string& key) const {
    const HudBindings* bindings = BindingsOf(*this);
    return bindings != nullptr ? bindings->FindColorFunc(ReadString(section, key)) : nullptr;
}

HudBindings::TextFunc HudScreenParser::ReadTextFunc(const std::string& section,
                                                    const std::string& key) const {
    const HudBindings* bindings = BindingsOf(*this);
    return bindings != nullptr ? bindings->FindTextFunc(ReadString(section, key)) : nullptr;
}

HudBindings::LocationFunc HudScreenParser::ReadLocationFunc(const std::string& section,
                                                            const std::string& key) const {
    const HudBindings* bindings = BindingsOf(*this);
    return bindings != nullptr ? bindings->FindLocationFunc(ReadString(section, key)) : nullptr;
}

HudBindings::ButtonFunc HudScreenParser::ReadButtonFunc(const std::string& section,
                                                        const std::string& key) const {
    const HudBindings* bindings = BindingsOf(*this);
    return bindings != nullptr ? bindings->FindButtonFunc(ReadString(section, key)) : nullptr;
}

// Keeps the low 16 bits as a signed number, so the result lies between -32768 and 32767: 65535
// becomes -1, 65536 becomes 0 and 40000 becomes -25536.
int HudScreenParser::ReadInt(const std::string& section, const std::string& key, int def) const {
    const auto bits = static_cast<uint32_t>(ini_.GetInt(section, key, def)) & 0xffffu;
    return static_cast<int16_t>(static_cast<uint16_t>(bits));
}

// Because ReadInt wraps, a count is at most 32767, which bounds what callers reserve; 40000
// arrives as -25536 and is refused here. A missing key counts as 0.
int HudScreenParser::ReadCount(const std::string& section, const std::string& key) const {
    const int count = ReadInt(section, key, 0);
    if (count < 0)
        throw ZelError("Bad " + key + " " + std::to_string(count) + " in section [" + section +
                       "] of HUD screen " + fileName_ + ".");
    return count;
}

float HudScreenParser::ReadFloat(const std::string& section, const std::string& key,
                                 float def) const {
    return ini_.GetFloat(section, key, def);
}

// Returns the quotient, not the value read, and accepts it from -limit to limit inclusive. With a
// divisor of 100 and a limit of 2, -200 gives -2 and passes, while 300 gives 3 and throws.
float HudScreenParser::ReadBounded(const std::string& section, const std::string& key, float def,
                                   float divisor, float limit) const {
    const float value = ReadFloat(section, key, def);
    const float extent = value / divisor;
    // The finite test is needed for NaN, which would slip through the comparison because comparing
    // it with the limit is false.
    if (!std::isfinite(extent) || std::fabs(extent) > limit) {
        char text[32];
        // Prints the value as read, before the division, so that it can be found in the file. %g
        // keeps six digits and fits the buffer easily even with sign and exponent.
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        throw ZelError("Bad " + key + " " + text + " in section [" + section + "] of HUD screen " +
                       fileName_ + ".");
    }
    return extent;
}

bool HudScreenParser::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ini_.GetBool(section, key, def);
}

std::string HudScreenParser::ReadString(const std::string& section, const std::string& key,
                                        const std::string& def) const {
    std::string value;
    ini_.GetString(section, key, value, def);
    return value;
}

// Gives the name of a file's root section: "hud/main.txt" gives "main". A slash is looked for only
// when there is no backslash, and a colon only when there is neither.
std::string HudScreenParser::BaseName(const std::string& fileName) {
    std::size_t start = fileName.rfind('\\');
    if (start == std::string::npos)
        start = fileName.rfind('/');
    if (start == std::string::npos)
        start = fileName.rfind(':');
    const std::string name = start == std::string::npos ? fileName : fileName.substr(start + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "main.old.txt" gives "main.old". A name without a dot gives
    // an empty string, for which ReadElement returns null.
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}
