/*
 * Turns text into 1-bit images. OpenFont resolves a face name to a file through a cached
 * fontconfig match, opens and sizes the face with FreeType, and returns a font that shares
 * ownership of the library handles. The font splits text into lines, decodes each into code
 * points, measures it for alignment and ORs cached glyph images into the caller's bottom-up
 * buffer. Both the rasteriser and its fonts change their caches without a lock, so calls on one
 * object must not overlap.
 */
#include "platform/FreeTypeRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform {

// Owns the FreeType and fontconfig handles. Either may be null after a failed start: the
// constructor does not throw, and the methods that use a handle test it first.
struct FreeTypeRasteriser::Library {
    Library() {
        if (FT_Init_FreeType(&ft) != 0)
            ft = nullptr;
        fc = FcInitLoadConfigAndFonts();
    }
    ~Library() {
        if (fc != nullptr)
            FcConfigDestroy(fc);
        if (ft != nullptr)
            FT_Done_FreeType(ft);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Library ft = nullptr;
    FcConfig* fc = nullptr;
};

namespace {

// The code points of a text: UTF-8 where it is well formed, else each byte as Latin-1.
std::vector<char32_t> CodePoints(std::string_view text) {
    // One byte gives at most one code point, so the reserved size is enough for the whole text.
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // How many continuation bytes the lead byte calls for. ASCII needs none; 0x80 to 0xc1 and
        // 0xf5 upwards start no well-formed sequence, so they also get 0 and stand for themselves.
        const std::size_t extra = lead >= 0xf0 && lead < 0xf5   ? 3
                                  : lead >= 0xe0 && lead < 0xf0 ? 2
                                  : lead >= 0xc2 && lead < 0xe0 ? 1
                                                                : 0;
        char32_t code = lead;
        std::size_t used = 1;
        // i + extra is the index of the last byte needed; a sequence cut off by the end of the
        // text is left as Latin-1 instead of being read past the end.
        if (extra > 0 && i + extra < text.size()) {
            // The shift leaves the payload bits of the lead: 0x1f, 0x0f or 0x07 for 1, 2 or 3
            // extra bytes. For 0xc3 0xa9 that gives 3, then (3 << 6) | 0x29 = 0xe9.
            char32_t decoded = lead & (0x3fu >> extra);
            std::size_t k = 1;
            for (; k <= extra; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xc0) != 0x80)
                    break;
                decoded = (decoded << 6) | (next & 0x3fu);
            }
            // k passes extra only when no byte broke the loop. Otherwise the lead alone is taken,
            // and the bytes after it are examined afresh.
            if (k > extra) {
                code = decoded;
                used = extra + 1;
            }
        }
        out.push_back(code);
        i += used;
    }
    return out;
}

class FreeTypeFont : public TextFont {
public:
    // Lines advance by the cell height the face was sized to: the ascender and descender,
    // each rounded to pixels, may add up to one pixel more, and a box of N cells would then cut
    // its last line. The baseline lies the descender, rounded up, above a line's bottom.
    FreeTypeFont(std::shared_ptr<void> library, FT_Face face, int cellHeight)
        : library_(std::move(library)), face_(face), lineHeight_(cellHeight) {
        const FT_Size_Metrics& metrics = face_->size->metrics;
        // The descender is negative and in 1/64 pixel, so adding 63 before the shift rounds its
        // depth up: -200 gives 263 >> 6 = 4, and a cell of 16 then has its baseline 12 rows down.
        const int descent = static_cast<int>((-metrics.descender + 63) >> 6);
        ascent_ = std::max(cellHeight - descent, 0);
    }
    // The body runs before the members are destroyed, so the face is released while library_ still
    // keeps FreeType alive; FT_Done_FreeType would free the face itself.
    ~FreeTypeFont() override { FT_Done_Face(face_); }
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    // Draws over what the buffer holds: bits are set and none are cleared, so the caller prepares
    // the background. Text outside width and height is clipped.
    void Render(std::string_view text, TextAlign align, int width, int height, int stride,
                uint8_t* rows) const override {
        if (width <= 0 || height <= 0 || rows == nullptr)
            return;
        int top = 0;
        std::size_t start = 0;
        // start may equal the text's size, after a trailing newline or for an empty text; that
        // empty line is passed through once and the break below ends the loop.
        while (start <= text.size() && top < height) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            line_ = CodePoints(text.substr(start, end - start));
            long lineWidth = 0;  // 26.6 pixels
            for (char32_t code : line_)
                lineWidth += GlyphOf(code).advance;
            long pen = 0;
            // With a width of 100 and a line of 30 pixels (1920), right alignment starts the pen
            // at 4480, pixel 70, and centring at 2240, pixel 35. A line wider than the box gives a
            // negative pen, and Blit drops what falls outside.
            if (align == TextAlign::kRight)
                pen = (static_cast<long>(width) << 6) - lineWidth;
            else if (align == TextAlign::kCentre)
                pen = ((static_cast<long>(width) << 6) - lineWidth) / 2;
            for (char32_t code : line_) {
                const Glyph& glyph = GlyphOf(code);
                // Only the drawn position is rounded to the nearest pixel; the pen keeps its
                // fraction, so rounding errors do not add up along the line. glyph.top counts
                // upwards from the baseline, hence the subtraction.
                Blit(glyph, static_cast<int>((pen + 32) >> 6) + glyph.left,
                     top + ascent_ - glyph.top, width, height, stride, rows);
                pen += glyph.advance;
            }
            top += lineHeight_;
            if (end == text.size())
                break;
            start = end + 1;
        }
    }

private:
    // A glyph drawn once and kept: its 1-bit image (rows of `pitch` bytes, top row first), its
    // place against the pen and the baseline, and the pen's advance in 26.6 pixels.
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        int pitch = 0;
        long advance = 0;
        std::vector<uint8_t> bits;
    };

    // Control characters draw nothing and take no room; so does a glyph the face lacks.
    const Glyph& GlyphOf(char32_t code) const {
        // Empty glyphs are cached too, so a character that failed to load is not tried again.
        const auto found = glyphs_.find(code);
        if (found != glyphs_.end())
            return found->second;
        Glyph glyph;
        if (code >= 0x20 && code != 0x7f &&
            FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            // The advance is kept even when there is no bitmap to copy, so a space moves the pen
            // without drawing.
            glyph.advance = slot->advance.x;
            // A positive pitch means that the top row comes first, the order Blit reads.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch > 0) {
                glyph.left = slot->bitmap_left;
                glyph.top = slot->bitmap_top;
                glyph.width = static_cast<int>(bitmap.width);
                glyph.rows = static_cast<int>(bitmap.rows);
                glyph.pitch = bitmap.pitch;
                // The slot's bitmap is overwritten by the next glyph loaded into the face, so its
                // bytes are copied.
                glyph.bits.assign(bitmap.buffer,
                                  bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.pitch) *
                                                      static_cast<std::ptrdiff_t>(bitmap.rows));
            }
        }
        // References to elements of an unordered_map survive a rehash, so the caller may hold this
        // one while other glyphs are added.
        return glyphs_.emplace(code, std::move(glyph)).first->second;
    }

    static void Blit(const Glyph& glyph, int left, int top, int width, int height, int stride,
                     uint8_t* rows) {
        for (int gy = 0; gy < glyph.rows; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= height)
                continue;
            // The buffer's first row is the bottom of the image: with a height of 16, y = 3 lands
            // in row 12.
            uint8_t* row = rows + static_cast<std::ptrdiff_t>(height - 1 - y) * stride;
            const uint8_t* source =
                glyph.bits.data() + static_cast<std::ptrdiff_t>(gy) * glyph.pitch;
            for (int gx = 0; gx < glyph.width; ++gx) {
                // The leftmost pixel is the highest bit of its byte: gx = 10 is byte 1, mask 0x20.
                if ((source[gx >> 3] & (0x80 >> (gx & 7))) == 0)
                    continue;
                const int x = left + gx;
                if (x < 0 || x >= width)
                    continue;
                row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
            }
        }
    }

    std::shared_ptr<void> library_;  // keeps the FreeType library alive
    FT_Face face_;
    int ascent_ = 0;
    int lineHeight_ = 1;
    // Caches of the game thread, which alone draws text.
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable std::vector<char32_t> line_;
};

}  // namespace

FreeTypeRasteriser::FreeTypeRasteriser() : library_(std::make_shared<Library>()) {}

FreeTypeRasteriser::~FreeTypeRasteriser() = default;

// Each face name is looked up once per rasteriser. A failure is kept as an empty file name, so a
// font installed later is not noticed for a name already asked for.
std::string FreeTypeRasteriser::FindFontFile(const std::string& face, int* index) {
    auto known = resolved_.find(face);
    if (known == resolved_.end()) {
        std::pair<std::string, int> found{std::string(), 0};
        if (library_->fc != nullptr) {
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
            // fontconfig expects both substitutions before a match: the first applies the
            // configured aliases, the second fills in defaults for what the pattern leaves open.
            FcConfigSubstitute(library_->fc, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(library_->fc, pattern, &result)) {
                FcChar8* file = nullptr;
                // The string belongs to the match, so it is copied before the match is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                    found.first = reinterpret_cast<const char*>(file);
                // Left at 0 when the match has no index.
                FcPatternGetInteger(match, FC_INDEX, 0, &found.second);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        known = resolved_.emplace(face, found).first;
    }
    if (index != nullptr)
        *index = known->second.second;
    return known->second.first;
}

std::unique_ptr<TextFont> FreeTypeRasteriser::OpenFont(const std::string& face, int cellHeight) {
    if (library_->ft == nullptr || cellHeight <= 0)
        return nullptr;
    int index = 0;
    const std::string file = FindFontFile(face, &index);
    if (file.empty())
        return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library_->ft, file.c_str(), index, &ftFace) != 0)
        return nullptr;
    FT_Size_RequestRec request{};
    // A cell request fits ascender plus descender into the height, not the em square. The height
    // is in 1/64 pixel, so 16 becomes 1024; the zero width follows the same scale.
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(cellHeight) << 6;
    if (FT_Request_Size(ftFace, &request) != 0) {
        // No font object owns the face yet, so it is closed here.
        FT_Done_Face(ftFace);
        return nullptr;
    }
    // The font shares the library, so that it may outlive this rasteriser.
    return std::make_unique<FreeTypeFont>(library_, ftFace, cellHeight);
}

std::unique_ptr<TextRasteriser> MakeSystemTextRasteriser() {
    return std::make_unique<FreeTypeRasteriser>();
}

}  // namespace platform
