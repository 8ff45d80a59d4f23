/*
 * Renders short texts with a real FreeType font and judges them by where their ink lies. InkOf
 * reduces a bitmap to the edges of its ink, so the tests can compare positions, mostly with some
 * tolerance, instead of glyph shapes. The limits depend on the font that "Arial" resolves to,
 * which the first test pins down. Each test sets the font before it renders.
 */
#include "ui/TextBitmap.h"

#include <gtest/gtest.h>

#include "core/ZelError.h"
#include "platform/FreeTypeRasteriser.h"

namespace {

// Columns and rows (counted from the top) that hold ink; -1 when there is none.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};

// Scans the full padded width and not just the requested one, so ink that strays into the padding
// is noticed too.
Ink InkOf(const TextBitmap& bitmap) {
    Ink ink;
    const int stride = bitmap.GetStride();
    for (int row = 0; row < bitmap.GetHeight(); ++row) {
        const int fromTop = bitmap.GetHeight() - 1 - row;  // the bottom row comes first
        for (int x = 0; x < bitmap.GetBitmapWidth(); ++x) {
            // Eight pixels share a byte, leftmost in the highest bit: x = 10 is byte 1, mask 0x20.
            const uint8_t byte = bitmap.GetRows()[static_cast<std::size_t>(row * stride + x / 8)];
            if ((byte & (0x80 >> (x % 8))) == 0)
                continue;
            // The -1 needs its own case for the minimum, as std::min would keep it for good;
            // std::max replaces it by itself.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? fromTop : std::min(ink.top, fromTop);
            ink.bottom = std::max(ink.bottom, fromTop);
        }
    }
    return ink;
}

}  // namespace

TEST(TextBitmap, ArialIsLiberationSans) {
    platform::FreeTypeRasteriser rasteriser;
    EXPECT_NE(rasteriser.FindFontFile("Arial", nullptr).find("LiberationSans"), std::string::npos);
}

TEST(TextBitmap, TextIsDrawnWithinItsCellAndAligned) {
    platform::FreeTypeRasteriser rasteriser;
    TextBitmap bitmap(rasteriser, 100, 40);
    // 100 pixels are padded to 128, which makes 16 bytes a row.
    EXPECT_EQ(bitmap.GetBitmapWidth(), 128);
    EXPECT_EQ(bitmap.GetRows().size(), 16u * 40u);
    bitmap.SetFont("Arial", 20);

    bitmap.Render("Hg", false, false, 0);
    const Ink left = InkOf(bitmap);
    ASSERT_GE(left.left, 0) << "the text left ink";
    EXPECT_LT(left.left, 5);
    EXPECT_GE(left.top, 0);
    EXPECT_LE(left.bottom, 20) << "one line stays within its 20-pixel cell";
    EXPECT_GE(left.bottom - left.top, 12);

    // The first flag asks for right alignment, the second for centring.
    bitmap.Render("Hg", true, true, 0);
    const Ink right = InkOf(bitmap);
    EXPECT_GT(right.right, 93) << "right alignment wins over centre";
    EXPECT_LT(right.right, 100) << "nothing beyond the requested width";

    bitmap.Render("Hg", false, true, 0);
    const Ink centre = InkOf(bitmap);
    // The middle is that of the requested 100 pixels, not of the padded 128.
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 50.0, 4.0);

    bitmap.Render("H\nH", false, false, 0);
    EXPECT_GE(InkOf(bitmap).bottom, 20) << "a newline breaks the line";
    bitmap.Render("&", false, false, 0);
    EXPECT_GE(InkOf(bitmap).left, 0) << "'&' is drawn as itself";
    // With 3 as the last argument none of the three lines is drawn, and the "&" from before must
    // be gone as well.
    bitmap.Render("a\nb\nc", false, false, 3);
    EXPECT_LT(InkOf(bitmap).left, 0);
}

TEST(TextBitmap, LinesAdvanceByTheCellHeightAndABoxOfNCellsShowsNLinesWhole) {
    // FreeType rounds Arial's ascender and descender at 20 px up to 21 pixels together.
    platform::FreeTypeRasteriser rasteriser;
    // 60 pixels are exactly three cells of 20. If lines advanced by 21, the third would start at
    // 42 instead of 40 and have less room than a cell.
    TextBitmap bitmap(rasteriser, 100, 60);
    bitmap.SetFont("Arial", 20);
    bitmap.Render("g", false, false, 0);
    const Ink first = InkOf(bitmap);
    bitmap.Render("H\nH\ng", false, false, 0);
    const Ink third = InkOf(bitmap);
    bitmap.Render("\n\ng", false, false, 0);
    const Ink alone = InkOf(bitmap);
    EXPECT_EQ(alone.top - first.top, 40) << "two lines down is two cells down";
    EXPECT_EQ(alone.bottom - alone.top, first.bottom - first.top) << "the third line is whole";
    EXPECT_EQ(third.bottom, alone.bottom);
}

TEST(TextBitmap, AFontOfNoHeightCannotBeMade) {
    platform::FreeTypeRasteriser rasteriser;
    TextBitmap bitmap(rasteriser, 10, 10);
    // Caught by hand so that the message can be compared as well as the type.
    try {
        bitmap.SetFont("Arial", 0);
        FAIL() << "no font";
    } catch (const ZelError& error) {
        EXPECT_STREQ(error.what(), "Can't create font.");
    }
}
