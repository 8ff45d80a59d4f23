#pragma once
// Reads one HUD screen file (ini form) into elements: the kind named by a section's `Type`
// (exact letter case) makes the element, which reads its own keys through this parser. Every
// X value and width is divided by the file's [Info] ScaleX, every Y value, height and font size
// by its ScaleY.
//
// A value that would make a screen unusable (a scale of 0, a negative count) throws ZelError
// naming the file; the screen cache turns that into no screen.
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex2.h"
#include "core/Vertex4.h"
#include "core/fwini.h"
#include "ui/HudBindings.h"

class HudElement;
class HudScreenCache;
struct HudContext;

class HudScreenParser {
public:
    // What the parsers of one screen share: the sections being read, outermost first, as
    // "FILE|SECTION" in upper case, so that a list cannot contain itself; and the count of
    // elements made, so that lists naming each other cannot grow without end.
    struct Chain {
        std::vector<std::string> sections;
        int elements = 0;
    };

    HudScreenParser(std::istream& in, const std::string& fileName, HudScreenCache& cache,
                    Chain& chain);

    // The element of that section, or null when the section has no known `Type`, or when it
    // is already being read (a list that names itself or an ancestor).
    std::unique_ptr<HudElement> ReadElement(const std::string& section);

    Vertex2 ReadPoint(const std::string& section, int n) const;
    Vertex4 ReadColor(const std::string& section) const;
    HudBindings::ValueFunc ReadValueFunc(const std::string& section, const std::string& key) const;
    HudBindings::ColorFunc ReadColorFunc(const std::string& section, const std::string& key) const;
    HudBindings::TextFunc ReadTextFunc(const std::string& section, const std::string& key) const;
    HudBindings::LocationFunc ReadLocationFunc(const std::string& section,
                                               const std::string& key) const;
    HudBindings::ButtonFunc ReadButtonFunc(const std::string& section,
                                           const std::string& key) const;

    // A decimal value cut to a signed 16-bit value.
    int ReadInt(const std::string& section, const std::string& key, int def) const;
    // A count: negative throws.
    int ReadCount(const std::string& section, const std::string& key) const;
    float ReadFloat(const std::string& section, const std::string& key, float def) const;
    // The value divided by the divisor (a size by the screen's scale gives window sizes):
    // throws unless the result is finite and within the limit either way.
    float ReadBounded(const std::string& section, const std::string& key, float def, float divisor,
                      float limit = kMaxExtent) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def = std::string()) const;

    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    const std::string& GetFileName() const { return fileName_; }
    HudScreenCache& GetCache() const { return cache_; }
    const HudContext& GetContext() const;
    Chain& GetChain() const { return chain_; }

    // The section of a file's root element: its file name without directory ("\", "/" or ":")
    // and extension; empty for a name without '.'.
    static std::string BaseName(const std::string& fileName);

    // The most sections one screen nests, and the most elements it holds.
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr int kMaxElements = 20000;
    // The largest text or element size, in window sizes; a bitmap this large still fits the
    // integers it is measured in, and a text's built-in width (80) on a screen of scale 1 fits.
    static constexpr float kMaxExtent = 128.0f;
    // The fastest clock of a view window's room, far within the integers of its frame time.
    static constexpr float kMaxTimeScale = 1.0e6f;

private:
    using Factory = std::unique_ptr<HudElement> (*)(HudScreenParser&, const std::string&);

    fwini ini_;
    std::string fileName_;
    HudScreenCache& cache_;
    Chain& chain_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    std::map<std::string, Factory> factories_;
};
