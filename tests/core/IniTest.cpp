/*
 * Checks fwini, which takes an ini text from a stream and answers lookups by section and key. Most
 * tests build one from a string with ReadIni and query it through GetString or the typed getters,
 * whose last argument is the default for a key that is not found. Further tests cover numbers
 * under other locales, the matching rules for names, the length limit on values, and files marked
 * with a one-byte key. The last group fills %arg place holders from an argument string or from the
 * [ArgDefaults] section.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "core/InputFile.h"
#include "core/Vertex3.h"
#include "core/ZelError.h"
#include "core/fwini.h"

namespace {

// The stream is gone once this returns, so the constructor has to take in the whole text.
fwini ReadIni(const std::string& text, const std::string& args = std::string()) {
    std::istringstream in(text);
    return fwini(in, args);
}

// The default is a text that none of the ini texts contain, so a missing key can't be mistaken for
// a found one.
std::string Value(const fwini& ini, const std::string& section, const std::string& key) {
    std::string value;
    ini.GetString(section, key, value, "<default>");
    return value;
}

// Builds a marked file: '^', the key byte and a newline, then the plain text with each byte XORed
// with the key, line ends included. With key 0x5a a '[' (0x5b) is stored as 0x01.
std::string Marked(unsigned char key, const std::string& plain) {
    std::string file = "^";
    file += static_cast<char>(key);
    file += '\n';
    for (char c : plain) {
        file += static_cast<char>(static_cast<unsigned char>(c) ^ key);
    }
    return file;
}

// Lines end in CR LF, which must not show up in the values. The last line has no line end, so its
// value stops at the end of the text.
const char* const kMisc =
    "[Misc]\r\n"
    "TimeScale = 1.5\r\n"
    "Barrel=  Long Barrel  \r\n"
    "Tabbed=\tx\r\n"
    "Backspaced=\b\b y\r\n"
    "Comment=4 ; four\r\n"
    "Count=12abc\r\n"
    "Word=abc\r\n"
    "Empty=\r\n"
    "Yes=yes\r\n"
    "One=1\r\n"
    "No=No\r\n"
    "Zero=0\r\n"
    "False=false\r\n"
    "Last=end";

}  // namespace

TEST(Ini, StringValuesAreTrimmedOfSpacesOnly) {
    fwini ini = ReadIni(kMisc);
    std::string value;
    // The result is the length of the value found, 11 here. It is 0 both for an empty value and
    // for a missing key, although value then holds the default; only the text tells the two apart.
    EXPECT_EQ(ini.GetString("misc", "BARREL", value, "d"), 11);
    EXPECT_EQ(value, "Long Barrel");
    // A leading tab belongs to the value, but leading backspaces go together with the spaces. A
    // ';' does not start a comment.
    EXPECT_EQ(Value(ini, "Misc", "Tabbed"), "\tx");
    EXPECT_EQ(Value(ini, "Misc", "Backspaced"), "y");
    EXPECT_EQ(Value(ini, "Misc", "Comment"), "4 ; four");
    EXPECT_EQ(Value(ini, "Misc", "Last"), "end");
    // A present empty value is the empty string, not the default.
    EXPECT_EQ(ini.GetString("Misc", "Empty", value, "d"), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(ini.GetString("Misc", "Missing", value, "d"), 0);
    EXPECT_EQ(value, "d");
    EXPECT_EQ(ini.GetString("Nowhere", "Count", value, "d"), 0);
    EXPECT_EQ(value, "d");
}

TEST(Ini, TypedGetters) {
    fwini ini = ReadIni(kMisc);
    EXPECT_FLOAT_EQ(ini.GetFloat("Misc", "timescale", 0.0f), 1.5f);
    // Digits are read up to the first other character, so 12abc gives 12. A word without a number
    // gives 0 from GetInt but the default from GetFloat, so the two differ on bad input.
    EXPECT_EQ(ini.GetInt("Misc", "Count", -1), 12);
    EXPECT_EQ(ini.GetInt("Misc", "Word", -1), 0);
    EXPECT_FLOAT_EQ(ini.GetFloat("Misc", "Word", 2.5f), 2.5f);
    EXPECT_EQ(ini.GetInt("Misc", "Missing", -1), -1);
    EXPECT_FLOAT_EQ(ini.GetFloat("Misc", "Missing", 3.0f), 3.0f);
    // A present value counts as true unless it says no, so even an empty one and 12abc are true.
    for (const char* key : {"Yes", "One", "Empty", "Count"}) {
        EXPECT_TRUE(ini.GetBool("Misc", key, false)) << key;
    }
    for (const char* key : {"No", "Zero", "False"}) {
        EXPECT_FALSE(ini.GetBool("Misc", key, true)) << key;
    }
    EXPECT_TRUE(ini.GetBool("Misc", "Missing", true));
    EXPECT_FALSE(ini.GetBool("Misc", "Missing", false));
}

TEST(Ini, NumbersReadAsInTheCLocale) {
    fwini ini = ReadIni(
        "[N]\n"
        "Big=99999999999\nSmall=-99999999999\nSigned= -42x\nPlus=+7\nSignOnly=-\n"
        "Exp=-2.5e3\nDot=.5\nHex=0x1p3\nHuge=1e400\nTiny=-1e-400\nTwoSigns=+-1\nComma=3,75\n");
    // Numbers too large for an int stop at its ends instead of wrapping round.
    EXPECT_EQ(ini.GetInt("N", "Big", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(ini.GetInt("N", "Small", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(ini.GetInt("N", "Signed", 0), -42);
    EXPECT_EQ(ini.GetInt("N", "Plus", 0), 7);
    EXPECT_EQ(ini.GetInt("N", "SignOnly", 5), 0);
    // The default 9 marks the values that hold no number: a lone sign and two signs. Hex is 1 *
    // 2^3 = 8, and the comma ends a number, so 3,75 reads as 3. Tiny is too small to hold and
    // becomes zero; the comparison does not tell -0 from 0.
    const struct {
        const char* key;
        float expected;
    } floats[] = {{"Exp", -2500.0f},  {"Dot", 0.5f},      {"Hex", 8.0f},   {"Tiny", -0.0f},
                  {"TwoSigns", 9.0f}, {"SignOnly", 9.0f}, {"Comma", 3.0f}, {"Plus", 7.0f}};
    for (const auto& c : floats) {
        EXPECT_EQ(ini.GetFloat("N", c.key, 9.0f), c.expected) << c.key;
    }
    // Too large a number gives infinity rather than the default, which is 0 here.
    EXPECT_TRUE(std::isinf(ini.GetFloat("N", "Huge", 0.0f)));
}

// Decimal comma for the C++ streams' global locale.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(Ini, FloatsIgnoreTheProcessLocale) {
    const std::string text = "[N]\nF=1.25\nV=1.5 2.5 3.5\n";
    // The locale owns the facet and deletes it, so the bare new needs no delete. The old global
    // locale is put back right after the read, before the result is checked.
    std::locale previousGlobal =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    float f = ReadIni(text).GetFloat("N", "F", 0.0f);
    std::locale::global(previousGlobal);
    EXPECT_EQ(f, 1.25f);

    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before switching.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    bool switched = false;
    // Which names exist depends on the system; the first that can be set is used. Without one the
    // test is skipped, but the C++ locale has been checked by then.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            switched = true;
            break;
        }
    }
    if (!switched) {
        GTEST_SKIP() << "no C locale with a decimal comma installed";
    }
    fwini ini = ReadIni(text);
    f = ini.GetFloat("N", "F", 0.0f);
    Vertex3 v = ini.GetVertex3("N", "V", Vertex3());
    // Restored before the checks, so these and the later tests run under the old locale again.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(v, Vertex3(1.5f, 2.5f, 3.5f));
}

TEST(Ini, Vertex3KeepsDefaultComponentsNotRead) {
    fwini ini = ReadIni("[V]\nFull=1 2.5 -3\nTwo= 4 5\nCommas=1,2,3\n");
    const Vertex3 def(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(ini.GetVertex3("V", "Full", def), Vertex3(1.0f, 2.5f, -3.0f));
    // A component that can't be read keeps its default: z stays 9 here. In the next case the comma
    // stops the reading after the 1, so y and z stay 8 and 9.
    EXPECT_EQ(ini.GetVertex3("V", "Two", def), Vertex3(4.0f, 5.0f, 9.0f));
    EXPECT_EQ(ini.GetVertex3("V", "Commas", def), Vertex3(1.0f, 8.0f, 9.0f));
    EXPECT_EQ(ini.GetVertex3("V", "Missing", def), def);
}

TEST(Ini, SectionAndKeyPrefixRules) {
    // The layout is part of the test: Early stands before any header, Speed2 and Speed_max stand
    // before Speed in their sections, and the second Twice holds a key that the first lacks.
    fwini ini = ReadIni(
        "Early=1\n"
        "[Sounds]\nVolume=5\n"
        "[Keys]\nSpeed2=2\nSpeed =1\n Indented=3\nSpeed_max=4\nLimit=10\n"
        "[Other]\nSpeed_max=4\nSpeed=6\n"
        "[Twice]\nA=1\n"
        "[Twice]\nB=2\n"
        "[Value]\nLink=see [Hidden] here\n");
    const struct {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"Sound", "Volume", 5},    // a section name is matched as a prefix of the header
        {"Keys", "speed", 1},      // Speed2 is skipped, blanks before '=' are allowed
        {"Keys", "Indented", -1},  // a key must start in the first column
        {"Keys", "Limit", 10},
        {"Keys", "Volume", -1},  // keys of other sections are not seen
        {"Other", "Speed", -1},  // Speed_max ahead of Speed hides it
        {"Twice", "A", 1},
        {"Twice", "B", -1},      // only the first section of a name is searched
        {"Early", "Early", -1},  // keys in front of the first section are never found
        {"Hidden", "x", -1},
        {"Missing", "A", -1},
    };
    for (const auto& c : cases) {
        // No value in the text is -1, so that result can only mean not found.
        EXPECT_EQ(ini.GetInt(c.section, c.key, -1), c.expected) << c.section << "/" << c.key;
    }
    // A '[' inside a value also starts a candidate header.
    EXPECT_EQ(Value(ini, "Hidden", "here"), "<default>");
    std::string rest;
    EXPECT_EQ(ini.GetString("Hidden", "", rest, "d"), 0);
}

TEST(Ini, LongValuesAreCut) {
    // Unless told to reject them, fwini cuts long values to 511 characters without an error.
    std::string longValue(600, 'v');
    fwini ini = ReadIni("[L]\nK=" + longValue + "\nN=" + std::string(200, '1') + "\n");
    EXPECT_EQ(Value(ini, "L", "K"), std::string(511, 'v'));
    // The 200 digits fit within the value limit but not into an int, so the number stops at the
    // maximum.
    EXPECT_EQ(ini.GetInt("L", "N", 0), std::numeric_limits<int>::max());
}

TEST(Ini, AReaderThatRejectsLongValuesNamesFileSectionAndKey) {
    // 511 characters (with trailing blanks beyond them) still fit; 512 do not.
    fwini ini =
        ReadIni("[Team]\nFits=" + std::string(511, 'a') + "   \nCut=" + std::string(510, 'b') +
                " c\nOver=" + std::string(512, 'd') + "\n");
    // Cut holds 510 letters, a space and a c, 512 in all. The cut at 511 drops the c, and trimming
    // then drops the space, which leaves 510.
    EXPECT_EQ(Value(ini, "Team", "Cut"), std::string(510, 'b')) << "cut, then trimmed";
    // From here on a value that would lose characters throws, with this name at the front of the
    // message. Fits still passes, because just blanks lie beyond its 511 letters.
    ini.RejectLongValues("Mission.RAI");
    EXPECT_EQ(Value(ini, "Team", "Fits"), std::string(511, 'a'));
    // Cut throws too, although its trimmed text would be 510 long: what counts is that the c would
    // be lost.
    for (const char* key : {"Cut", "Over"}) {
        try {
            Value(ini, "Team", key);
            ADD_FAILURE() << key << " was read without an error";
        } catch (const ZelError& error) {
            EXPECT_EQ(error.Message(), std::string("Mission.RAI: [Team] ") + key +
                                           " is longer than the 511 characters a value may have");
        }
    }
}

TEST(Ini, MarkedFileReadsLikeItsPlainText) {
    const std::string plain = "[Misc]\r\nTimeScale=2.5\r\nName=Marked\r\n";
    // Key 0x01 changes just the lowest bit and 0xff all eight. With 0xff the ASCII text turns into
    // bytes above 0x7f, which are negative where char is signed.
    for (const unsigned char key : std::initializer_list<unsigned char>{0x5a, 0x01, 0xff}) {
        fwini ini = ReadIni(Marked(key, plain));
        EXPECT_FLOAT_EQ(ini.GetFloat("Misc", "TimeScale", 0.0f), 2.5f) << int(key);
        EXPECT_EQ(Value(ini, "Misc", "Name"), "Marked") << int(key);
    }
    // Key 0 leaves the file as it is, header included.
    fwini unmarked = ReadIni(std::string("^\0\n", 3) + plain);
    // The bytes of the mark stay in front of [Misc] as text before the first section, which the
    // lookup passes over.
    EXPECT_EQ(Value(unmarked, "Misc", "Name"), "Marked");
}

TEST(Ini, ShortOrBrokenFilesGiveDefaults) {
    // The texts break off inside the mark, inside a header, and after a key with no '='. A lookup
    // has to notice the end of the text at each of these places. The last one passes its length,
    // because a zero byte would otherwise end the string.
    const std::string shortFiles[] = {
        "", "^", "^K", "^K\n", "[", "[Misc", "[Misc]\nKey", "[Misc]\nKey ", std::string("^\0", 2)};
    for (const std::string& text : shortFiles) {
        fwini ini = ReadIni(text);
        EXPECT_EQ(ini.GetInt("Misc", "Key", -7), -7) << text;
        EXPECT_EQ(ini.GetInt("", "", -7), -7) << text;
    }
    std::istringstream failed("[Misc]\nKey=1\n");
    // A stream that has already failed delivers nothing, so the result acts like an empty file
    // although the buffer holds a valid one.
    failed.setstate(std::ios_base::failbit);
    fwini empty(failed, "");
    EXPECT_EQ(empty.GetInt("Misc", "Key", -7), -7);
}

TEST(Ini, ArgumentDefaultsReplacePlaceHolders) {
    const std::string text =
        "[ArgDefaults]\nNumArgs=2\narg1=red\narg2=7\n"
        "[Use]\nColour=%arg1 and %ARG1\nCount=%Arg2\nNoDigit=%arg\nOutOfRange=%arg3 %arg12\n"
        "Zero=[%arg0]\nSpaced=% arg1\n";
    fwini ini = ReadIni(text);
    // No arguments are passed, so both the count and the texts come from [ArgDefaults].
    EXPECT_EQ(ini.GetNumArgs(), 2);
    EXPECT_EQ(Value(ini, "Use", "Colour"), "red and red");
    EXPECT_EQ(ini.GetInt("Use", "Count", 0), 7);
    // A place holder needs a digit right after %arg, or it stays as written. Numbers above the
    // count stay too, and %arg12 is not taken for %arg1 followed by a 2. %arg0, however, is
    // replaced by nothing.
    EXPECT_EQ(Value(ini, "Use", "NoDigit"), "%arg");
    EXPECT_EQ(Value(ini, "Use", "OutOfRange"), "%arg3 %arg12");
    EXPECT_EQ(Value(ini, "Use", "Zero"), "[]");
    EXPECT_EQ(Value(ini, "Use", "Spaced"), "% arg1");

    // Given arguments take the place of the defaults; quotes group blanks into one.
    fwini given = ReadIni(text, " blue 'big\tsky'x\"\" ");
    // A closing quote ends an argument even without a blank after it, so the string gives blue,
    // big<tab>sky, x and an empty one: four in all, against the NumArgs of 2 in the file. That
    // makes %arg3 an x further down.
    EXPECT_EQ(given.GetNumArgs(), 4);
    EXPECT_EQ(Value(given, "Use", "Colour"), "blue and blue");
    EXPECT_EQ(Value(given, "Use", "Count"), "big\tsky");
    EXPECT_EQ(Value(given, "Use", "OutOfRange"), "x %arg12");

    // Defaults fill in only the arguments not given; a missing default is empty.
    fwini partly =
        ReadIni("[ArgDefaults]\nNumArgs=3\narg2=two\n[Use]\nK=%arg1|%arg2|%arg3\n", "one");
    // arg1 comes from the given string and arg2 from the defaults. arg3 is within the count of 3
    // but has no default, so it is replaced by nothing instead of being left standing.
    EXPECT_EQ(Value(partly, "Use", "K"), "one|two|");
}

TEST(Ini, HugeArgumentCountIsBounded) {
    // The count read from the text is capped at 256, so a huge number there can't set the amount
    // of work. arg1 is still replaced, while 999999 lies beyond the cap and stays as written.
    fwini ini = ReadIni("[ArgDefaults]\nNumArgs=2000000000\narg1=a\n[Use]\nK=%arg1%arg999999\n");
    EXPECT_EQ(ini.GetNumArgs(), 256);
    EXPECT_EQ(Value(ini, "Use", "K"), "a%arg999999");
}

TEST(Ini, ReadsFromAnInputFileToItsEnd) {
    // The file goes into the build folder and stays there; the next run overwrites it.
    const std::string path = std::string(ZEL_BINARY_DIR) + "/IniTest_input.ini";
    {
        // The inner block closes the stream, so the text is on disk before InputFile opens it.
        std::ofstream out(path, std::ios::binary);
        out << "[Misc]\r\nTimeScale=0.5\r\nLast=x";
    }
    InputFile in(path, std::ios::binary);
    // An InputFile throws when a read runs past the end, so the constructor has to take the text
    // up to its last byte without letting that error out. Last=x has no line end, which shows that
    // the final character arrives.
    fwini ini(in, "");
    EXPECT_FLOAT_EQ(ini.GetFloat("Misc", "TimeScale", 1.0f), 0.5f);
    EXPECT_EQ(Value(ini, "Misc", "Last"), "x");
}
