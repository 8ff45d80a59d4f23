/*
 * Keeps an ini text in memory and answers each lookup by searching it again; no table of keys is
 * built. Adopt prepares the text: it cuts it to the limit, unscrambles it if it starts with '^',
 * fills missing arguments from [ArgDefaults] and then replaces the %ARG marks. Arguments must
 * therefore be parsed before the text is adopted. The getters go through CopyValue, which chains
 * FindSection, FindKey and ValueStart, and then convert the copied value. m_text holds one newline
 * more than m_length counts, so looking one character past a match stays inside the string.
 */
#include "core/fwini.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/InputFile.h"
#include "core/Vertex3.h"
#include "core/ZelError.h"

namespace {

// Number, bool and vector values are read from at most this many leading characters; the three
// numbers of a vector share them.
constexpr int kNumberValueLength = 127;
// NumArgs beyond this is taken as this: each argument costs a search of the whole text.
constexpr int kMaxArgs = 256;
// Text lengths are int offsets; nothing longer is read or produced by substitution.
constexpr size_t kMaxTextLength = InputFile::kMaxTextBytes;

// Character classes of the "C" locale, whatever the process locale is.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLetterOrDigit(char c) {
    return IsLetter(c) || IsDigit(c);
}
// The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
char UpperCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares n characters, each lower-case letter taken as its upper-case form; the difference of
// the first pair that differs, 0 when all are equal.
int CompareNoCase(const char* a, const char* b, size_t n) {
    // No end of text is checked here, so callers first make sure that n characters remain.
    for (size_t i = 0; i < n; ++i) {
        int difference = static_cast<unsigned char>(UpperCase(a[i])) -
                         static_cast<unsigned char>(UpperCase(b[i]));
        if (difference != 0) {
            return difference;
        }
    }
    return 0;
}

// The standard string-to-long conversion in base 10, saturated to the 32-bit range: leading
// blanks and a sign allowed, conversion stops at the first non-digit, no digits give 0.
int ParseInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One above INT_MAX, so that the magnitude of INT_MIN fits. Capping at each digit keeps the
    // product within 64 bits however many digits follow: 9999999999 stops at 2147483648 and is
    // clamped to 2147483647, while -9999999999 gives -2147483648.
    constexpr int64_t kLimit = int64_t{INT_MAX} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = std::min(kLimit, magnitude * 10 + (text[i] - '0'));
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// A magnitude that does not fit a float or a double: infinity when the exponent was positive, 0
// when it was negative, as the C conversion gives.
template <class Number>
Number OutOfRangeMagnitude(const char* begin, const char* end, bool hex) {
    // A float out of range is read again as a double, whose value then decides: 1e39 exceeds the
    // largest float and gives infinity, 1e-50 is narrowed to 0.
    if constexpr (std::is_same_v<Number, float>) {
        double wide = 0.0;
        std::from_chars_result wideResult = std::from_chars(
            begin, end, wide, hex ? std::chars_format::hex : std::chars_format::general);
        if (wideResult.ec == std::errc()) {
            if (std::fabs(wide) > std::numeric_limits<float>::max()) {
                return std::numeric_limits<float>::infinity();
            }
            return static_cast<float>(wide);
        }
    }
    // The number fits no wider type, so the sign of its exponent decides: 1e-400 gives 0 and 1e400
    // gives infinity. The caller has already taken off the number's own sign.
    const char* exponent = std::find_if(begin, end, [hex](char c) {
        return hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
    });
    bool tiny = exponent != end && exponent + 1 != end && exponent[1] == '-';
    return tiny ? Number(0) : std::numeric_limits<Number>::infinity();
}

// One float or double as the formatted input "%f" or "%lf" reads it in the "C" locale: leading
// blanks, a sign, a decimal or hexadecimal number, inf or nan. Returns the position after it, or
// nullptr when nothing could be read.
template <class Number>
const char* ParseFloat(const char* begin, const char* end, Number& value) {
    const char* p = begin;
    while (p != end && IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars accepts a minus sign itself, so without this test a doubled sign such as "+-5"
    // would be read as a number.
    if (p == end || *p == '+' || *p == '-') {
        return nullptr;
    }
    Number magnitude = 0;
    std::from_chars_result result{nullptr, std::errc::invalid_argument};
    // from_chars expects hexadecimal digits without their prefix, so "0x1p3" is read from "1p3"
    // and gives 8.
    bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hex) {
        result = std::from_chars(p + 2, end, magnitude, std::chars_format::hex);
        if (result.ec == std::errc::result_out_of_range) {
            magnitude = OutOfRangeMagnitude<Number>(p + 2, result.ptr, true);
            result.ec = std::errc();
        }
    }
    if (!hex || result.ec != std::errc()) {
        // A "0x" that no hexadecimal digit follows reads as the number 0.
        result = std::from_chars(p, end, magnitude, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            magnitude = OutOfRangeMagnitude<Number>(p, result.ptr, false);
            result.ec = std::errc();
        }
    }
    if (result.ec != std::errc()) {
        return nullptr;
    }
    // The only write to value: after a failed read the caller still has the default it put there.
    value = negative ? -magnitude : magnitude;
    return result.ptr;
}

}  // namespace

// Slot 0 of m_args is filled at once, so that argument 1 sits at index 1 and m_nNumArgs is the
// size minus one. Parsing comes before loading because the substitution happens during the load.
fwini::fwini(std::istream& in, const std::string& args) : m_text("\n"), m_args{std::string()} {
    m_nNumArgs = 0;
    if (!args.empty()) {
        ParseArgs(args);
    }
    Load(in);
}

fwini::fwini(std::string_view text, const std::string& args) : m_text("\n"), m_args{std::string()} {
    m_nNumArgs = 0;
    if (!args.empty()) {
        ParseArgs(args);
    }
    Adopt(std::string(text.substr(0, std::min(text.size(), kMaxTextLength))));
}

fwini::~fwini() = default;

void fwini::Load(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    if (in.fail() || buffer == nullptr) {
        return;
    }
    // Read through the stream buffer: the stream's exception mask (an InputFile throws on
    // failbit) must not turn the end of the file into an error.
    buffer->pubseekoff(0, std::ios_base::beg, std::ios_base::in);
    std::string text;
    char chunk[4096];
    std::streamsize count = 0;
    // The size is tested before each chunk, so the text can pass the limit by less than one chunk;
    // Adopt cuts the excess.
    while (text.size() < kMaxTextLength && (count = buffer->sgetn(chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<size_t>(count));
    }
    Adopt(std::move(text));
}

void fwini::Adopt(std::string text) {
    if (text.size() > kMaxTextLength) {
        text.resize(kMaxTextLength);
    }
    m_text = std::move(text);
    if (!m_text.empty() && m_text[0] == '^') {
        Unscramble();
    }
    // The length is taken before the newline is added. Both must be in place before
    // ApplyArgDefaults, which searches this text with the ordinary getters.
    m_length = static_cast<int>(m_text.size());
    m_text += '\n';
    ApplyArgDefaults();
    if (m_nNumArgs > 0) {
        SubstituteArgs();
    }
}

void fwini::Unscramble() {
    // A file too short to hold its key byte has key 0 and stays as it is.
    const unsigned char key = m_text.size() >= 2 ? static_cast<unsigned char>(m_text[1]) : 0;
    if (key == 0) {
        return;
    }
    // Drops the '^', the key byte and the byte after it, then applies XOR with the key to the
    // rest. With key 1, a stored 'b' (0x62) becomes 'c' (0x63).
    m_text.erase(0, std::min<size_t>(3, m_text.size()));
    for (char& c : m_text) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    }
}

// Splits the arguments at blanks and tabs, with either kind of quote keeping blanks inside one
// argument. The text a "b c"d gives three arguments: a, b c and d. A quote also ends a bare
// argument, and an empty pair of quotes adds an empty one.
void fwini::ParseArgs(const std::string& args) {
    enum class State { Between, Quoted, Bare, Finished };
    State state = State::Between;
    char quote = 0;
    std::string token;
    for (size_t i = 0; state != State::Finished; ++i) {
        // The step past the last character delivers '\0', which closes a pending argument, even
        // one whose quote was never closed.
        char c = i < args.size() ? args[i] : '\0';
        switch (state) {
            case State::Between:
                if (c == '\0') {
                    state = State::Finished;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    state = State::Quoted;
                } else if (c != ' ' && c != '\t') {
                    token = c;
                    state = State::Bare;
                }
                break;
            case State::Quoted:
                if (c == quote || c == '\0') {
                    m_args.push_back(std::move(token));
                    // A moved-from string has unspecified content, so it is cleared before the
                    // next argument is collected.
                    token.clear();
                    state = c == '\0' ? State::Finished : State::Between;
                } else {
                    token += c;
                }
                break;
            case State::Bare:
                if (c == '\0' || c == ' ' || c == '\t' || c == '"' || c == '\'') {
                    m_args.push_back(std::move(token));
                    token.clear();
                    if (c == '"' || c == '\'') {
                        quote = c;
                        state = State::Quoted;
                    } else {
                        state = c == '\0' ? State::Finished : State::Between;
                    }
                } else {
                    token += c;
                }
                break;
            case State::Finished:
                break;
        }
    }
    m_nNumArgs = static_cast<int>(m_args.size()) - 1;
}

void fwini::ApplyArgDefaults() {
    int numArgs = std::min(GetInt("ArgDefaults", "NumArgs", 0), kMaxArgs);
    if (m_nNumArgs >= numArgs) {
        return;
    }
    // Only the missing arguments are looked up, and they are appended in order to keep number and
    // index equal. With one argument given and NumArgs=3, arg2 and arg3 are read; a key that is
    // absent still takes its slot, with an empty value.
    for (int i = m_nNumArgs + 1; i <= numArgs; ++i) {
        std::string value;
        GetString("ArgDefaults", "arg" + std::to_string(i), value, std::string());
        m_args.push_back(std::move(value));
    }
    m_nNumArgs = static_cast<int>(m_args.size()) - 1;
}

// Builds the new text separately in one pass. Inserted arguments are not scanned again, so a %ARG
// mark inside an argument stays as it is.
void fwini::SubstituteArgs() {
    std::string result;
    result.reserve(m_text.size());
    int i = 0;
    while (i < m_length) {
        bool placeHolder = m_text[i] == '%' && i + 4 < m_length &&
                           CompareNoCase(&m_text[i + 1], "ARG", 3) == 0 && IsDigit(m_text[i + 4]);
        if (!placeHolder) {
            result += m_text[i++];
            continue;
        }
        int end = i + 4;
        int number = 0;
        // Takes all digits that follow, so %ARG12 means argument 12 and not argument 1 followed by
        // a 2. The cap before the multiplication keeps the result within int for digit runs of any
        // length.
        for (; end < m_length && IsDigit(m_text[end]); ++end) {
            number = std::min(number, (INT_MAX - 9) / 10) * 10 + (m_text[end] - '0');
        }
        // A number with no argument behind it is left in the text unchanged.
        if (number <= m_nNumArgs) {
            result += m_args[static_cast<size_t>(number)];
        } else {
            result.append(m_text, static_cast<size_t>(i), static_cast<size_t>(end - i));
        }
        i = end;
        if (result.size() > kMaxTextLength) {
            return;  // substitution would outgrow the text limit: keep the text as written
        }
    }
    m_text = std::move(result);
    m_length = static_cast<int>(m_text.size());
    m_text += '\n';
}

// Returns the position just behind the section name. In "[A]\n[B]\n" a search for B starts at 1,
// finds the next '[' at 4, matches at 5 and returns 6, the closing bracket.
int fwini::FindSection(const std::string& name) const {
    const size_t length = static_cast<size_t>(m_length);
    const size_t n = name.size();
    // The search starts as if the text's first character were '['.
    size_t position = 1;
    while (position < length) {
        if (n <= length - position && CompareNoCase(&m_text[position], name.data(), n) == 0) {
            break;
        }
        size_t bracket = m_text.find('[', position);
        position = (bracket == std::string::npos || bracket >= length) ? length : bracket + 1;
    }
    // A name that reaches the very end of the text counts as not found, so a returned position is
    // below m_length.
    if (position >= length || n >= length - position) {
        return kNotFound;
    }
    return static_cast<int>(position + n);
}

// Compares the key with the start of each line until a line begins with '['. The first round looks
// at the rest of the section's header line, since from points behind the name.
int fwini::FindKey(int from, const std::string& key) const {
    const size_t length = static_cast<size_t>(m_length);
    const size_t n = key.size();
    size_t line = static_cast<size_t>(from);
    while (line < length && m_text[line] != '[') {
        // The character behind the key must not continue it: a search for arg1 passes over a line
        // that starts with arg10. If the key ends the text, this character is the added newline.
        if (n <= length - line && CompareNoCase(&m_text[line], key.data(), n) == 0 &&
            !IsLetterOrDigit(m_text[line + n])) {
            // The key's line: '=' must come before any letter or digit.
            for (size_t i = line + n; i < length; ++i) {
                if (m_text[i] == '=') {
                    return static_cast<int>(line);
                }
                if (IsLetterOrDigit(m_text[i])) {
                    return kNotFound;
                }
            }
            return kNotFound;
        }
        size_t lineEnd = m_text.find('\n', line);
        if (lineEnd == std::string::npos || lineEnd >= length) {
            return kNotFound;
        }
        line = lineEnd + 1;
    }
    return kNotFound;
}

int fwini::ValueStart(int line) const {
    int i = line;
    while (i < m_length && m_text[i] != '=') {
        ++i;
    }
    if (i < m_length) {
        ++i;
    }
    while (i < m_length && (m_text[i] == ' ' || m_text[i] == '\b')) {
        ++i;
    }
    return i;
}

// Copies the value up to the line end or maxLength characters, then drops trailing blanks. False
// means that section or key is missing and leaves value alone; a key with nothing behind its '='
// gives true and an empty value.
bool fwini::CopyValue(const std::string& section, const std::string& key, int maxLength,
                      std::string& value) const {
    int sectionEnd = FindSection(section);
    if (sectionEnd == kNotFound) {
        return false;
    }
    int line = FindKey(sectionEnd, key);
    if (line == kNotFound) {
        return false;
    }
    int start = ValueStart(line);
    // Taking the smaller length first keeps the sum from overflowing for a large maxLength.
    int limit = start + std::min(maxLength, m_length - start);
    int end = start;
    while (end < limit && m_text[end] != '\r' && m_text[end] != '\n') {
        ++end;
    }
    while (end > start && m_text[end - 1] == ' ') {
        --end;
    }
    value.assign(m_text, static_cast<size_t>(start), static_cast<size_t>(end - start));
    return true;
}

// Returns the length of the value found, or 0 when def was used, whatever the length of def. An
// empty value in the text also returns 0, so the result alone does not tell the two apart.
int fwini::GetString(const std::string& section, const std::string& key, std::string& out,
                     const std::string& def) const {
    std::string value;
    // One character more than is kept tells a value that fits from one that is cut.
    if (!CopyValue(section, key, kMaxStringValue + 1, value)) {
        out = def;
        return 0;
    }
    if (value.size() > static_cast<size_t>(kMaxStringValue)) {
        // A non-empty m_rejectLongValuesOf turns a value that is too long into an error that
        // starts with that text; otherwise the value is cut. out has not been changed when this
        // throws.
        if (!m_rejectLongValuesOf.empty()) {
            throw ZelError(m_rejectLongValuesOf + ": [" + section + "] " + key +
                           " is longer than the " + std::to_string(kMaxStringValue) +
                           " characters a value may have");
        }
        value.resize(static_cast<size_t>(kMaxStringValue));
        // The cut can fall just behind a blank inside the value, which then becomes a trailing
        // one.
        while (!value.empty() && value.back() == ' ') {
            value.pop_back();
        }
    }
    out = std::move(value);
    return static_cast<int>(out.size());
}

// def stands in only for a missing key. A value without leading digits, such as "abc" or an empty
// one, gives 0.
int fwini::GetInt(const std::string& section, const std::string& key, int def) const {
    std::string value;
    if (!CopyValue(section, key, kNumberValueLength, value)) {
        return def;
    }
    return ParseInt(value);
}

float fwini::GetFloat(const std::string& section, const std::string& key, float def) const {
    std::string value;
    if (!CopyValue(section, key, kNumberValueLength, value)) {
        return def;
    }
    float number = def;
    // Unlike GetInt, a value that does not begin with a number gives def. Text behind the number
    // is ignored, so "1.5abc" gives 1.5.
    return ParseFloat(value.data(), value.data() + value.size(), number) ? number : def;
}

double fwini::GetDouble(const std::string& section, const std::string& key, double def) const {
    std::string value;
    if (!CopyValue(section, key, kNumberValueLength, value)) {
        return def;
    }
    double number = def;
    return ParseFloat(value.data(), value.data() + value.size(), number) ? number : def;
}

bool fwini::GetBool(const std::string& section, const std::string& key, bool def) const {
    std::string value;
    if (!CopyValue(section, key, kNumberValueLength, value)) {
        return def;
    }
    // A key that is present without a value counts as switched on. Otherwise the first character
    // alone decides: "no", "0" and "False" give false.
    if (value.empty()) {
        return true;
    }
    switch (value[0]) {
        case 'n':
        case 'N':
        case '0':
        case 'f':
        case 'F':
            return false;
        default:
            return true;
    }
}

Vertex3 fwini::GetVertex3(const std::string& section, const std::string& key,
                          const Vertex3& def) const {
    std::string value;
    if (!CopyValue(section, key, kNumberValueLength, value)) {
        return def;
    }
    // Starting from def lets a short value replace only the leading components: "1 2" with a
    // default of (7,8,9) gives (1,2,9).
    float components[3] = {def.x, def.y, def.z};
    const char* position = value.data();
    const char* end = value.data() + value.size();
    for (float& component : components) {
        // Each number is read from where the previous one ended, with only blanks allowed between
        // them. The first failure ends the loop, and the remaining components keep their defaults.
        position = ParseFloat(position, end, component);
        if (position == nullptr) {
            break;
        }
    }
    return Vertex3(components[0], components[1], components[2]);
}
