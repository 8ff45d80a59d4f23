/*
 * Turns animation names into integer codes, one function per naming scheme. The functions share no
 * state and do not fail: parts of a name they do not recognise add nothing to the code.
 */
#include "world/AnimationCode.h"

#include <cctype>
#include <climits>
#include <string_view>

namespace {

char Upper(char c) {
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Value of a letter in a list of letters numbered from 1; 0 when the letter is not listed.
int LetterValue(std::string_view letters, char c) {
    const std::size_t at = letters.find(Upper(c));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

int TroopAnimCode(std::string_view name) {
    // A letter's place in its list is its digit, so reordering a list changes the codes. "KWFR"
    // gives 2, 2, 2, 3, that is 0x22230. No list is longer than 15, so digits cannot carry into
    // each other.
    static constexpr std::string_view kLetters[4] = {"SKPF", "HWDIY", "NF", "ONRFBKS"};
    static constexpr int kScale[4] = {0x10000, 0x1000, 0x100, 0x10};
    int code = 0;
    for (std::size_t i = 0; i < 4 && i < name.size(); ++i) {
        code += LetterValue(kLetters[i], name[i]) * kScale[i];
    }
    return code;
}

int WeaponAnimCode(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const char state = Upper(name[0]);
    int code = LetterValue("LDQFRSW", state) * 0x100;
    if (name.size() > 1 && IsDigit(name[1])) {
        code += (name[1] - '0') * 0x10;
    }
    // Read even when the second place holds no digit: "S-4" is 0x604. For other states it is
    // ignored, so "F23" is 0x420.
    if (state == 'S' && name.size() > 2 && IsDigit(name[2])) {
        code += name[2] - '0';
    }
    return code;
}

int DoorAnimCode(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    const char first = Upper(name[0]);
    if (first == 'O') {
        // Length alone decides: "Open" is 1, "Opening" is 3.
        return name.size() <= 5 ? 1 : 3;
    }
    if (first == 'C' && name.size() >= 5) {
        const char fifth = Upper(name[4]);
        if (fifth == 'E') {
            return 2;
        }
        if (fifth == 'I') {
            return 4;
        }
    }
    return 0;
}

int NumericAnimCode(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size() && std::isspace(static_cast<unsigned char>(name[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
        negative = name[i] == '-';
        ++i;
    }
    // Saturate instead of overflowing on absurdly long digit runs.
    long long value = 0;
    for (; i < name.size() && IsDigit(name[i]); ++i) {
        value = value * 10 + (name[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" still gives INT_MIN; a positive value
        // is cut to INT_MAX below. Capping at each digit keeps the next multiplication by 10 far
        // within long long.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    return static_cast<int>(value);
}
