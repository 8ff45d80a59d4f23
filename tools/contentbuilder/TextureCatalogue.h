#pragma once
// The generated textures of the content, as "textures.txt" describes them:
//
//   texture NAME PATTERN SIZE base R G B line R G B [repeat UNITS]
//
// PATTERN is one of the painter's patterns (TexturePainter.h); SIZE a power of two from 16 to
// 256; base and line the two colours of the pattern (0..255 each); repeat the world units one
// copy of the texture covers on a surface (8 by default).
#include <map>
#include <string>
#include <vector>

struct SourceLine;

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct TexturePlan {
    std::string name;  // upper case; the file is TGA/<name>.TGA
    std::string pattern;
    int size = 64;
    Rgb base;
    Rgb line;
    float repeat = 8.0f;

    // The name a room file's texture list gives it.
    std::string ListName() const;
    // The run folder's file of the texture.
    std::string FileName() const;
};

class TextureCatalogue {
public:
    void Parse(const std::vector<SourceLine>& lines);
    // The texture of that name (any letter case), or null.
    const TexturePlan* Find(const std::string& name) const;
    const std::vector<TexturePlan>& All() const { return textures_; }

private:
    std::vector<TexturePlan> textures_;
    std::map<std::string, std::size_t> byName_;
};
