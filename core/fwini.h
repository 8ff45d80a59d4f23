#pragma once
// Reader of ini-form text files: the whole file is held in memory and every getter searches it
// from the start for a section and a key (both compared without letter case), returning the
// caller's default when either is missing.
//
// Syntax: a section begins with '[' and its name; a key line begins in its first column with the
// key name, then optional characters that are neither letters nor digits, then '=' and the value.
// Leading spaces and backspaces of a value and its trailing spaces are dropped; there are no
// comments. A section is found by the first header that begins with its name ("Sound" finds
// "[Sounds]"); a key by the first line of that section that begins with it and is not followed by a
// letter or digit ("Speed" skips "Speed2"; a line "Speed_max=" ahead of "Speed=" hides it).
//
// A file whose first byte is '^' is marked: the second byte is a key, the third is skipped, and
// the rest is the text XORed with the key. A section [ArgDefaults] may declare NumArgs and default
// values arg1, arg2, ...; every place-holder '%' + "arg" (any case) + number in the text is then
// replaced by that argument before any getter runs.
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Vertex3;

class fwini {
public:
    // GetString keeps at most this many characters of a value.
    static constexpr int kMaxStringValue = 511;

    // Reads the whole stream (from its start); a stream already in a failed state gives an empty
    // reader whose getters return their defaults. The argument string holds blank-separated
    // arguments, quoted with '"' or '\'' where they contain blanks.
    explicit fwini(std::istream& in, const std::string& args = std::string());
    // The same over a file's text already in memory.
    explicit fwini(std::string_view text, const std::string& args = std::string());
    ~fwini();
    fwini(const fwini&) = delete;
    fwini& operator=(const fwini&) = delete;
    fwini(fwini&&) noexcept = default;
    fwini& operator=(fwini&&) noexcept = default;

    // The value (at most kMaxStringValue characters) into out; returns its length. Missing
    // section or key: out = def and 0. A key present with an empty value gives the empty string.
    // A longer value is cut, or, once RejectLongValues named the file, throws ZelError.
    int GetString(const std::string& section, const std::string& key, std::string& out,
                  const std::string& def) const;
    // The value's leading decimal integer (blanks and a sign allowed, 0 without digits), clamped
    // to the 32-bit range; def when missing.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // The value read as a float (C locale); def when missing or when no number can be read.
    float GetFloat(const std::string& section, const std::string& key, float def) const;
    // The same at double precision ("%lf"), for values kept as doubles.
    double GetDouble(const std::string& section, const std::string& key, double def) const;
    // False when the value begins with 'n', 'N', '0', 'f' or 'F', true otherwise (an empty value
    // too); def when missing.
    bool GetBool(const std::string& section, const std::string& key, bool def) const;
    // Three floats separated by blanks; components that cannot be read keep def's.
    Vertex3 GetVertex3(const std::string& section, const std::string& key,
                       const Vertex3& def) const;

    // From now on a value too long for GetString is an error naming this file, the section and
    // the key, where a reader would otherwise lose its end (a list of names cut short).
    void RejectLongValues(std::string file) { m_rejectLongValuesOf = std::move(file); }

    // Number of arguments beyond argument 0 (which stands for the file name and is empty).
    int GetNumArgs() const { return m_nNumArgs; }

private:
    static constexpr int kNotFound = -1;

    void Load(std::istream& in);
    // Takes the text read (cut to the longest text kept) and prepares it for the getters.
    void Adopt(std::string text);
    void Unscramble();
    void ParseArgs(const std::string& args);
    void ApplyArgDefaults();
    void SubstituteArgs();

    // Offset just past the section name, or kNotFound.
    int FindSection(const std::string& name) const;
    // Offset of the start of the key's line within the section starting at 'from', or kNotFound.
    int FindKey(int from, const std::string& key) const;
    // Offset of the value's first character on the key line starting at 'line'.
    int ValueStart(int line) const;
    // Copies the value of section/key, at most maxLength characters, cut at the line end and
    // without trailing spaces; false when the section or key is missing.
    bool CopyValue(const std::string& section, const std::string& key, int maxLength,
                   std::string& value) const;

    std::string m_text;  // the whole text; a newline follows it outside the counted length
    int m_length = 0;
    std::vector<std::string> m_args;
    int m_nNumArgs = -1;
    std::string m_rejectLongValuesOf;  // empty: long values are cut
};
