// TGA files: pixel orders, run-length packets, colour maps, depths, sizes and error texts.
#include <gtest/gtest.h>

#include <sstream>

#include "core/ZelError.h"
#include "render/Image.h"
#include "render/TgaFile.h"
#include "tests/support/RoomFixtures.h"

namespace {

// The TGA header is 18 bytes, with two-byte fields stored low byte first: a width of 258 becomes
// 2, 1. Bytes 8 to 11 stay zero. An id and a colour map, when announced here, must follow the
// header in the caller's string before the pixels.
std::string TgaHeader(int type, int depth, int width, int height, int descriptor, int mapType = 0,
                      int firstEntry = 0, int mapLength = 0, int entrySize = 0, int idLength = 0) {
    std::string h(18, '\0');
    h[0] = static_cast<char>(idLength);
    h[1] = static_cast<char>(mapType);
    h[2] = static_cast<char>(type);
    h[3] = static_cast<char>(firstEntry);
    h[4] = static_cast<char>(firstEntry >> 8);
    h[5] = static_cast<char>(mapLength);
    h[6] = static_cast<char>(mapLength >> 8);
    h[7] = static_cast<char>(entrySize);
    h[12] = static_cast<char>(width);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height);
    h[15] = static_cast<char>(height >> 8);
    h[16] = static_cast<char>(depth);
    h[17] = static_cast<char>(descriptor);
    return h;
}

std::unique_ptr<Image> Decode(const std::string& bytes, const std::string& name = "t.tga") {
    std::istringstream in(bytes, std::ios::binary);
    return DecodeTga(in, name);
}

std::string TgaErrorOf(const std::string& bytes) {
    try {
        std::istringstream in(bytes, std::ios::binary);
        ReadTga(in);
    } catch (const ZelError& e) {
        return e.what();
    }
    return "";
}

// Red is in the lowest byte, so Rgb(1, 2, 3) is 0x030201, while the file stores blue first.
int Rgb(int r, int g, int b) {
    return r | g << 8 | b << 16;
}

}  // namespace

TEST(Tga, RowOrderFollowsTheDescriptor) {
    // Two rows of two blue-green-red pixels: file row 0 is (1,2,3) (4,5,6), row 1 (7,8,9)
    // (10,11,12).
    const std::string rows = std::string("\3\2\1\6\5\4\11\10\7\14\13\12", 12);
    auto bottomUp = Decode(TgaHeader(2, 24, 2, 2, 0) + rows);
    ASSERT_NE(bottomUp, nullptr);
    // With descriptor 0 the file starts with the bottom row, so the image's top left pixel comes
    // from file row 1. Bit 0x20 below means top row first.
    EXPECT_EQ(bottomUp->Pixels().GetPixel(0, 0), Rgb(7, 8, 9));
    EXPECT_EQ(bottomUp->Pixels().GetPixel(1, 1), Rgb(4, 5, 6));
    auto topDown = Decode(TgaHeader(2, 24, 2, 2, 0x20) + rows);
    EXPECT_EQ(topDown->Pixels().GetPixel(0, 0), Rgb(1, 2, 3));
}

TEST(Tga, RunLengthPackets) {
    // The high bit of 0x85 marks a run and the low seven bits hold its length less one: 5 + 1 = 6
    // pixels of value 7.
    auto grey = Decode(TgaHeader(11, 8, 6, 1, 0x20) + "\x85\x07");
    ASSERT_NE(grey, nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(grey->Pixels().GetPixel(x, 0), 7);
    // A 32-bit run keeps its alpha; a raw packet follows and crosses into the next row.
    auto rgba = Decode(TgaHeader(10, 32, 2, 2, 0x20) + std::string("\x81\3\2\1\x80", 5) +
                       std::string("\x01\6\5\4\x40\11\10\7\x20", 9));
    ASSERT_NE(rgba, nullptr);
    // The run 0x81 fills row 0 and the raw packet 0x01 row 1, two pixels each. Compared unsigned
    // because GetPixel returns a signed int and the alpha 0x80 sets its top bit.
    EXPECT_EQ(static_cast<uint32_t>(rgba->Pixels().GetPixel(1, 0)), 0x80030201u);
    EXPECT_EQ(static_cast<uint32_t>(rgba->Pixels().GetPixel(1, 1)), 0x20090807u);
    // A packet running past the last pixel writes nothing outside the image.
    auto over = Decode(TgaHeader(11, 8, 2, 1, 0x20) + "\xFF\x09");
    // 0xFF asks for 128 pixels where the image has 2, so the run has to be cut at the image's end.
    EXPECT_EQ(over->Pixels().GetPixel(1, 0), 9);
}

TEST(Tga, ColourMapsAreReadOrSkippedWhole) {
    // An 8-bit image whose map starts at entry 2 with two 24-bit entries.
    auto mapped = Decode(TgaHeader(1, 8, 2, 1, 0x20, 1, 2, 2, 24) + std::string("\3\2\1\6\5\4", 6) +
                         std::string("\2\3", 2));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->Table()[2], Rgb(1, 2, 3));
    EXPECT_EQ(mapped->Table()[3], Rgb(4, 5, 6));
    EXPECT_EQ(mapped->Pixels().GetPixel(1, 0), 3);
    // A 16-bit map of a 24-bit image is skipped whole: the pixels after it are right.
    auto skipped = Decode(TgaHeader(2, 24, 1, 1, 0x20, 1, 5, 3, 16, 2) + "id" +
                          std::string(6, 'x') + std::string("\3\2\1", 3));
    ASSERT_NE(skipped, nullptr);
    // To be skipped are the 2-byte id and 3 entries of 2 bytes; stopping short would take the x
    // filler for a pixel.
    EXPECT_EQ(skipped->Pixels().GetPixel(0, 0), Rgb(1, 2, 3));
}

TEST(Tga, WrittenImagesReadBackUnchanged) {
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        Image image(5, 3, bits, bits == 8 ? 256 : 0);
        // The values are wider than the lower depths hold, so the comparison below uses what the
        // image kept and not the number set.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.Pixels().SetPixel(x, y, 0x10203040 + x * 7 + y * 91);
        std::ostringstream out(std::ios::binary);
        ASSERT_TRUE(WriteTga(out, image));
        std::istringstream in(out.str(), std::ios::binary);
        auto back = ReadTga(in);
        ASSERT_EQ(back->Bits(), bits);
        EXPECT_FALSE(back->HasTable());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back->Pixels().GetPixel(x, y), image.Pixels().GetPixel(x, y));
    }
}

TEST(Tga, ErrorsAndSizes) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Decode(TgaHeader(4, 8, 1, 1, 0) + "x"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad image type 4\n");
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"depth 15", TgaHeader(2, 15, 1, 1, 0),
         "Unknown bit depth 15 in tga file '\?\?\?': Can't read TGA file \?\?\?."},
        {"bad type", TgaHeader(7, 8, 1, 1, 0), "ReadTGA error: Can't read TGA file \?\?\?."},
        {"short header", std::string(10, '\0'),
         "Unexpected end of data in tga file '\?\?\?': Can't read TGA file \?\?\?."},
        {"short run-length pixels", TgaHeader(10, 24, 2, 2, 0) + "\x83" + "ab",
         "Unexpected end of data in tga file '\?\?\?': Can't read TGA file \?\?\?."},
        {"pixels larger than the data", TgaHeader(2, 24, 2, 2, 0) + "abc",
         "Image size 2x2 too large for the data in tga file '\?\?\?': Can't read TGA file \?\?\?."},
        {"size larger than the data", TgaHeader(2, 32, 65535, 65535, 0) + "abcd",
         "Image size 65535x65535 too large for the data in tga file '\?\?\?': Can't read TGA file "
         "\?\?\?."},
        {"run-length size larger than the data",
         TgaHeader(10, 32, 65535, 65535, 0) + "\xff" + "abcd",
         "Image size 65535x65535 too large for the data in tga file '\?\?\?': Can't read TGA file "
         "\?\?\?."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(TgaErrorOf(c.bytes), c.text);
        testing::internal::GetCapturedStdout();
    }
}

TEST(Tga, LoaderPathsAndQuietMode) {
    // The name is cut at its first dot, put in upper case and given the folder and extension, so
    // a.b.tga becomes A.TGA.
    EXPECT_EQ(TgaPathFor("wall.tga"), "TGA\\WALL.TGA");
    EXPECT_EQ(TgaPathFor("floor"), "TGA\\FLOOR.TGA");
    EXPECT_EQ(TgaPathFor("a.b.tga"), "TGA\\A.TGA");
    testsupport::ScopedWorkDir dir("tga");
    roomfix::WriteSolidTga("tga/wall.tga", 4, 2, 10, 20, 30);
    // Written in lower case with a slash, looked up in upper case with a backslash: the load must
    // find it in spite of both.
    auto image = LoadTga("Wall.tga", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Pixels().GetPixel(3, 1), Rgb(10, 20, 30));
    EXPECT_EQ(LoadTga("missing.tga", true), nullptr);
    try {
        LoadTga("missing.tga", false);
        FAIL();
    } catch (const ZelError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can't open file for input: TGA\\MISSING.TGA: Can't read TGA file "
                  "TGA\\MISSING.TGA.");
    }
    // A name far longer than 80 characters is looked up all the same.
    const std::string longName(120, 'q');
    roomfix::WriteSolidTga("tga/" + longName + ".tga", 1, 1, 1, 2, 3);
    EXPECT_NE(LoadTga(longName + ".tga", false), nullptr);
}

TEST(Image, ConversionsAndPixels) {
    Image high(5, 1, 16, 0);
    const int values[] = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x8000};
    for (int i = 0; i < 5; ++i)
        high.Pixels().SetPixel(i, 0, values[i]);
    auto rgba = high.ConvertTo32();
    // Five bits per colour with red highest, turned into red lowest with alpha 255. Full green
    // gives 0xFB while red and blue give 0xFF, and the top bit alone, 0x8000, gives black.
    const uint32_t expected[] = {0xFFFFFBFF, 0xFF0000FF, 0xFF00FB00, 0xFFFF0000, 0xFF000000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<uint32_t>(rgba->Pixels().GetPixel(i, 0)), expected[i]);

    Image tiny(1, 1, 8, 0);
    tiny.Pixels().SetPixel(0, 0, 200);
    // An 8-bit pixel comes back signed: 200 - 256 = -56.
    EXPECT_EQ(tiny.Pixels().GetPixel(0, 0), -56);

    Image column(1, 3, 8, 0);
    for (int y = 0; y < 3; ++y)
        column.Pixels().SetPixel(0, y, y + 1);
    column.FlipVertical();
    EXPECT_EQ(column.Pixels().GetPixel(0, 0), 3);
    EXPECT_EQ(column.Pixels().GetPixel(0, 1), 2);

    RawImage* raw = AllocRawImage(4, 2, 24, false);
    ASSERT_NE(raw, nullptr);
    for (std::size_t i = 0; i < 24; ++i)
        raw->pixels[i] = static_cast<uint8_t>(i);
    RawImage* wide = RawImageTo32From24(*raw);
    ASSERT_NE(wide, nullptr);
    // Pixel 7, the last, comes from source bytes 21 to 23, so its third byte is 23; alpha is
    // filled with 255.
    EXPECT_EQ(wide->pixels[7 * 4 + 2], 23);
    EXPECT_EQ(wide->pixels[7 * 4 + 3], 255);
    // The conversion allocates a second image and leaves the source alone, so both need freeing.
    FreeRawImage(wide);
    FreeRawImage(raw);
}
