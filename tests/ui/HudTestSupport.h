/*
 * The 2D calls append to one list, so its order is the order of the calls, and tests find entries
 * by a short operation name. Shape calls go through Add, which copies the caller's arrays, while
 * the others build their entry directly. Fonts write into the list of the FakeRasteriser that
 * opened them, so it must outlive them. Neither class empties its lists; a test that draws twice
 * clears them itself.
 */
#pragma once
// Fixtures of the HUD tests: a renderer that records the 2D drawing, a text rasteriser that
// records what it is asked to draw, and HUD files written into a scratch folder.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextRasteriser.h"
#include "tests/support/RecordingRenderer.h"

namespace hudtest {

// One recorded call; what a call does not supply stays empty or zero. The overrides below fill it
// by position, so a field added or moved here changes their initialisers too.
struct Drawn {
    std::string op;
    std::vector<Vertex2> points;
    std::vector<Vertex2> texCoords;
    Vertex4 colour;
    Vertex2 offset;
    int width = 0;  // bitmaps
    int height = 0;
};

class HudRenderer : public RecordingRenderer {
public:
    std::vector<Drawn> drawn;

    int CountDrawn(const std::string& op) const {
        int n = 0;
        for (const Drawn& d : drawn)
            n += d.op == op;
        return n;
    }
    // Searches from the back and gives null when there is no such call. The pointer leads into
    // drawn, so it is good only until the next recorded call or a clear.
    const Drawn* Last(const std::string& op) const {
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            if (it->op == op)
                return &*it;
        }
        return nullptr;
    }

    // The position becomes the only point; the pixel rows are not kept.
    void DrawBitmap(float x, float y, int width, int height, const Vertex4& rgba,
                    const uint8_t*) override {
        drawn.push_back({"Bitmap", {Vertex2(x, y)}, {}, rgba, {}, width, height});
    }
    void DrawLines2D(int n, const Vertex2* p, const Vertex4& c, const Vertex2& o) override {
        Add("Lines", n, p, nullptr, c, o);
    }
    void DrawLineStrip2D(int n, const Vertex2* p, const Vertex4& c, const Vertex2& o) override {
        Add("LineStrip", n, p, nullptr, c, o);
    }
    void DrawPolygon2D(int n, const Vertex2* p, const Vertex4& c, const Vertex2& o) override {
        Add("Polygon", n, p, nullptr, c, o);
    }
    void DrawPoints2D(int n, const Vertex2* p, const Vertex4& c, const Vertex2& o) override {
        Add("Points", n, p, nullptr, c, o);
    }
    void DrawTexturedPolygon2D(int n, const Vertex2* p, const Vertex2* t, const Vertex4& c,
                               const Vertex2& o) override {
        Add("Textured", n, p, t, c, o);
    }
    // The corners are stored as two points, min first.
    void SetViewport(const BBox2& box) override {
        drawn.push_back({"Viewport", {box.min, box.max}, {}, {}, {}, 0, 0});
    }
    void Clear() override { drawn.push_back({"Clear", {}, {}, {}, {}, 0, 0}); }
    void SwapBuffers() override { drawn.push_back({"Swap", {}, {}, {}, {}, 0, 0}); }

private:
    // p must hold n points, and t as many unless it is null; a null t leaves texCoords empty.
    void Add(const char* op, int n, const Vertex2* p, const Vertex2* t, const Vertex4& c,
             const Vertex2& o) {
        Drawn d{op, {p, p + n}, {}, c, o, 0, 0};
        if (t != nullptr)
            d.texCoords.assign(t, t + n);
        drawn.push_back(d);
    }
};

// Records every render: the text, the alignment and the box; draws one ink pixel per
// character at the top row so that tests can see something was drawn.
class FakeRasteriser : public platform::TextRasteriser {
public:
    struct Render {
        std::string text;
        platform::TextAlign align;
        int width;
        int height;
    };
    std::vector<Render> renders;
    std::vector<std::pair<std::string, int>> fonts;
    // When set, OpenFont returns null, but the request is still noted in fonts.
    bool refuse = false;

    std::unique_ptr<platform::TextFont> OpenFont(const std::string& face, int cellHeight) override {
        fonts.emplace_back(face, cellHeight);
        if (refuse)
            return nullptr;
        return std::make_unique<Font>(*this);
    }

private:
    class Font : public platform::TextFont {
    public:
        explicit Font(FakeRasteriser& owner) : owner_(owner) {}
        void Render(std::string_view text, platform::TextAlign align, int width, int height,
                    int stride, uint8_t* rows) const override {
            owner_.renders.push_back({std::string(text), align, width, height});
            // Rows are stored bottom first, so the top one is the last: with height 40 and stride
            // 16 it starts at byte 624. The height must be at least 1.
            uint8_t* top = rows + static_cast<std::ptrdiff_t>(height - 1) * stride;
            // The leftmost pixel is the highest bit: character 9 sets 0x40 in byte 1. Bits are
            // only added, so old ink stays, and characters beyond the width are dropped.
            for (std::size_t i = 0; i < text.size() && static_cast<int>(i) < width; ++i)
                top[i / 8] = static_cast<uint8_t>(top[i / 8] | (0x80 >> (i % 8)));
        }

    private:
        FakeRasteriser& owner_;
    };
};

// Binary mode keeps "\n" as written on every platform. An existing file is replaced, its folder
// must already exist, and the text is on disk once the stream closes on return.
inline void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

}  // namespace hudtest
