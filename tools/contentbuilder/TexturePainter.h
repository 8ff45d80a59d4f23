#pragma once
// Paints the generated textures: tileable 24-bit pictures of a few patterns in two colours,
// with a grain that the texture's name seeds, so that every texture is the same on every build.
//
// Patterns: bricks, panels, tiles, stripes, grating, noise, clouds.
#include <memory>
#include <string>

class Image;
struct TexturePlan;

class TexturePainter {
public:
    static bool KnowsPattern(const std::string& pattern);
    static std::unique_ptr<Image> Paint(const TexturePlan& plan);
};
