/*
 * Computes each picture pixel by pixel from a plan's pattern, size, two colours and name. Paint
 * looks the pattern up in a table, hashes the name into a seed and calls the pattern's function
 * for every pixel; that function picks a colour by integer position and varies it with hashed
 * noise. Nothing is kept between pixels, so a pixel depends on the plan and its position alone.
 * The layouts divide the size evenly and the smooth noise wraps, which lets copies join at their
 * edges.
 */
#include "tools/contentbuilder/TexturePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/Image.h"
#include "tools/contentbuilder/TextureCatalogue.h"

namespace {

// Each step can be undone (xor with a shifted copy, multiplication by an odd number), so different
// inputs never give the same result.
uint32_t Mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Mixing x in before y is added makes (x, y) and (y, x) hash differently, which keeps the grain
// from mirroring along the diagonal.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    return Mix32(Mix32(seed ^ x) ^ y);
}

// A value in 0..1 for a lattice point.
float Random01(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) &
                              0xffffu) /
           65535.0f;
}

// Smooth value noise of `cells` lattice cells across the picture, wrapping at its edges.
float TileNoise(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // The second modulo brings negative indices into range too. With 8 cells, index 8 becomes 0,
    // so the last cell blends towards the values of the first, and -1 becomes 7.
    const auto wrap = [cells](int i) { return ((i % cells) + cells) % cells; };
    const float a = Random01(wrap(x0), wrap(y0), seed);
    const float b = Random01(wrap(x0 + 1), wrap(y0), seed);
    const float c = Random01(wrap(x0), wrap(y0 + 1), seed);
    const float d = Random01(wrap(x0 + 1), wrap(y0 + 1), seed);
    // This curve is flat at both ends, which hides the lattice lines a straight blend would show:
    // 0.25 becomes 0.15625, while 0, 0.5 and 1 stay.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy;
}

struct Colour {
    float red, green, blue;
};

Colour FromRgb(const Rgb& rgb) {
    return {static_cast<float>(rgb.red), static_cast<float>(rgb.green),
            static_cast<float>(rgb.blue)};
}

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
            a.blue + (b.blue - a.blue) * t};
}

Colour Shade(const Colour& c, float factor) {
    return {c.red * factor, c.green * factor, c.blue * factor};
}

// Shading can push a channel past its range, as 240 * 1.15 = 276 does; clamping to 255 keeps it
// from spilling into the next channel's bits when Paint packs them.
int Channel(float value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// What one pattern paints at a pixel; u and v run over 0..1 across the picture.
using PatternFn = Colour (*)(const TextureSpec& textureSpec, int x, int y, uint32_t seed);

Colour Bricks(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const int n = textureSpec.size;
    const int rowHeight = n / 4;
    const int brickWidth = n / 2;
    const int row = y / rowHeight;
    // Odd rows move by half a brick. At size 64, x = 50 in row 1 gives 66, and 66 / 32 = 2 wraps
    // to column 0: the brick cut by the right edge keeps the tone of its other half at the left
    // edge.
    const int shifted = x + (row % 2) * (brickWidth / 2);
    const int column = (shifted / brickWidth) % 2;
    const int mortar = std::max(1, n / 32);
    if (y % rowHeight < mortar || shifted % brickWidth < mortar) {
        return FromRgb(textureSpec.line);
    }
    // One value per brick sets its overall tone, and one per pixel adds grain; the changed seed
    // keeps the two unrelated.
    const float brickTone = 0.85f + 0.3f * Random01(column, row, seed);
    const float grain = 0.92f + 0.16f * Random01(x, y, seed + 1);
    return Shade(FromRgb(textureSpec.base), brickTone * grain);
}

Colour Panels(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const int n = textureSpec.size;
    const int panel = n / 2;
    const int px = x % panel;
    const int py = y % panel;
    const int border = std::max(1, n / 32);
    if (px < border || py < border) {
        return FromRgb(textureSpec.line);
    }
    const int rivet = n / 10;
    const bool nearCorner =
        (px < rivet || px >= panel - rivet) && (py < rivet || py >= panel - rivet);
    // Only every third diagonal of the corner square is tinted, which leaves a dotted mark instead
    // of a solid block.
    if (nearCorner && (px + py) % 3 == 0) {
        return Mix(FromRgb(textureSpec.base), FromRgb(textureSpec.line), 0.6f);
    }
    // A light upper-left edge and a dark lower-right one give each panel a bevel.
    float tone = 1.0f;
    // The seam has already returned, so at size 64, with a border of 2, the light edge is pixels 2
    // and 3 and the dark one 30 and 31. Light is tested first and wins where both meet.
    if (px < 2 * border || py < 2 * border) {
        tone = 1.15f;
    } else if (px >= panel - border || py >= panel - border) {
        tone = 0.8f;
    }
    const float grain =
        0.95f + 0.1f * TileNoise(static_cast<float>(x) / static_cast<float>(n),
                                 static_cast<float>(y) / static_cast<float>(n), 8, seed);
    return Shade(FromRgb(textureSpec.base), tone * grain);
}

Colour Tiles(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const int n = textureSpec.size;
    const int tile = n / 4;
    const int grout = std::max(1, n / 64);
    if (x % tile < grout || y % tile < grout) {
        return Shade(FromRgb(textureSpec.line), 0.6f);
    }
    // Four tiles to a side, an even number, keep the two colours alternating across the edge of a
    // repeat.
    const bool odd = ((x / tile) + (y / tile)) % 2 == 1;
    const float grain = 0.94f + 0.12f * Random01(x, y, seed);
    return Shade(odd ? FromRgb(textureSpec.line) : FromRgb(textureSpec.base), grain);
}

Colour Stripes(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const int n = textureSpec.size;
    const int band = n / 4;
    // Pixels with equal x + y share a band, so the stripes run diagonally; the picture spans four
    // bands, and the alternation carries over its edges.
    const bool dark = ((x + y) / band) % 2 == 1;
    const float grain = 0.93f + 0.14f * Random01(x, y, seed);
    return Shade(dark ? FromRgb(textureSpec.line) : FromRgb(textureSpec.base), grain);
}

Colour Grating(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const int n = textureSpec.size;
    const int cell = n / 8;
    const int bar = std::max(1, n / 32);
    if (x % cell < bar || y % cell < bar) {
        return Shade(FromRgb(textureSpec.line), 0.9f + 0.2f * Random01(x, y, seed));
    }
    // Halving the coordinates gives each 2 by 2 block one value, a coarser grain than that of the
    // bars.
    return Shade(FromRgb(textureSpec.base), 0.9f + 0.2f * Random01(x / 2, y / 2, seed + 3));
}

Colour Noise(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const float u = static_cast<float>(x) / static_cast<float>(textureSpec.size);
    const float v = static_cast<float>(y) / static_cast<float>(textureSpec.size);
    const float coarse = TileNoise(u, v, 4, seed);
    const float fine = TileNoise(u, v, 16, seed + 7);
    const float speck = Random01(x, y, seed + 11);
    // The weights add up to 1, so the blend stays between the two colours; the coarse layer
    // dominates.
    return Mix(FromRgb(textureSpec.base), FromRgb(textureSpec.line),
               std::clamp(0.55f * coarse + 0.3f * fine + 0.15f * speck, 0.0f, 1.0f));
}

Colour Clouds(const TextureSpec& textureSpec, int x, int y, uint32_t seed) {
    const float u = static_cast<float>(x) / static_cast<float>(textureSpec.size);
    const float v = static_cast<float>(y) / static_cast<float>(textureSpec.size);
    const float cover = 0.6f * TileNoise(u, v, 4, seed) + 0.4f * TileNoise(u, v, 8, seed + 5);
    // Cover up to 0.45 shows the plain base colour and from 0.85 the full line colour; 0.65 gives
    // an even mix.
    return Mix(FromRgb(textureSpec.base), FromRgb(textureSpec.line),
               std::clamp((cover - 0.45f) * 2.5f, 0.0f, 1.0f));
}

struct PatternEntry {
    const char* name;
    PatternFn paint;
};

// Both the catalogue's check and Paint go through this table, so a new pattern needs only its
// function and an entry here.
constexpr PatternEntry kPatterns[] = {
    {"bricks", Bricks},   {"panels", Panels}, {"tiles", Tiles},   {"stripes", Stripes},
    {"grating", Grating}, {"noise", Noise},   {"clouds", Clouds},
};

PatternFn FindPattern(const std::string& name) {
    for (const PatternEntry& entry : kPatterns) {
        if (name == entry.name) {
            return entry.paint;
        }
    }
    return nullptr;
}

}  // namespace

bool TexturePainter::KnowsPattern(const std::string& pattern) {
    return FindPattern(pattern) != nullptr;
}

// The pattern must be one KnowsPattern accepts, since the function found is called without a null
// check. Sizes below 8 would make Grating divide by zero; the catalogue admits none under 16.
std::unique_ptr<Image> TexturePainter::Paint(const TextureSpec& textureSpec) {
    const PatternFn paint = FindPattern(textureSpec.pattern);
    // FNV-1a of the name: the same seed on every build and every platform.
    uint32_t seed = 2166136261u;
    for (unsigned char c : textureSpec.name) {
        seed = (seed ^ c) * 16777619u;
    }
    auto image = std::make_unique<Image>(textureSpec.size, textureSpec.size, 24, 0);
    for (int y = 0; y < textureSpec.size; ++y) {
        for (int x = 0; x < textureSpec.size; ++x) {
            const Colour c = paint(textureSpec, x, y, seed);
            // Red goes into the lowest byte, green into the second and blue into the third.
            image->Pixels().SetPixel(
                x, y, Channel(c.red) | Channel(c.green) << 8 | Channel(c.blue) << 16);
        }
    }
    return image;
}
