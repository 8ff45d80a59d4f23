/*
 * Turns TGA data into an Image in memory and back. Decoding takes the stream in order, header, id
 * field, colour map and pixels, and each step must use up exactly its own bytes for the next to
 * start in the right place. LoadTga opens a file by texture name and ReadTga takes an open stream;
 * both hand over to DecodeTga and treat its null as a failure. Writing shares the pixel swap with
 * reading.
 */
#include "render/TgaFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/InputFile.h"
#include "core/StreamBytes.h"
#include "core/ZelError.h"
#include "render/Image.h"

namespace {

// Images above this many bytes are refused before anything is allocated.
constexpr long long kMaxImageBytes = 256LL << 20;

// The file's 8-bit and 16-bit fields widened to int, in file order.
struct TgaHeader {
    int idLength;
    int colourMapType;
    int imageType;
    int firstEntry;
    int mapLength;
    int entrySize;
    int width;
    int height;
    int depth;
    int descriptor;
};

// Turns a short read into a ZelError that names the file, so the decoding steps need no checks of
// their own. It holds references: the stream and the name must outlive it.
class TgaInput {
public:
    TgaInput(std::istream& in, const std::string& name) : in_(in), name_(name) {}

    void Read(uint8_t* buffer, std::size_t n) {
        if (streambytes::Read(in_, buffer, n) != n) {
            throw ZelError("Unexpected end of data in tga file '" + name_ + "'");
        }
    }
    // Reads the bytes away instead of seeking, so it works on streams that cannot seek and notices
    // data that ends early. Skipping 600 bytes takes reads of 256, 256 and 88.
    void Skip(std::size_t n) {
        uint8_t scratch[256];
        while (n > 0) {
            const std::size_t step = std::min(n, sizeof scratch);
            Read(scratch, step);
            n -= step;
        }
    }
    // Bytes left, or -1 when the stream cannot tell.
    long long Remaining() {
        const std::streampos here = in_.tellg();
        if (here == std::streampos(-1)) {
            // Takes away failbit alone, which would make later reads fail at once; badbit and
            // eofbit stay as they were.
            in_.clear(in_.rdstate() & ~std::ios::failbit);
            return -1;
        }
        in_.seekg(0, std::ios::end);
        const std::streampos end = in_.tellg();
        // Goes back before the end position is tested, so that the pixels are read from the right
        // place even when the end is unknown.
        in_.seekg(here);
        if (end == std::streampos(-1)) {
            return -1;
        }
        return static_cast<long long>(end - here);
    }
    const std::string& Name() const { return name_; }

private:
    std::istream& in_;
    const std::string& name_;
};

// Two-byte fields are stored low byte first: 0x40 then 0x01 gives 320. The image origin in bytes 8
// to 11 is not used.
TgaHeader ReadHeader(TgaInput& input) {
    uint8_t h[18];
    input.Read(h, sizeof h);
    return TgaHeader{h[0],
                     h[1],
                     h[2],
                     h[3] | h[4] << 8,
                     h[5] | h[6] << 8,
                     h[7],
                     h[12] | h[13] << 8,
                     h[14] | h[15] << 8,
                     h[16],
                     h[17]};
}

// The colour map: `mapLength` entries of the stored entry size always follow the id field.
// 24-bit entries of an 8-bit image fill the table from the first entry's index on.
void ReadColourMap(TgaInput& input, const TgaHeader& header, std::vector<int32_t>& table) {
    // Rounded up to whole bytes, so a 15-bit entry takes 2.
    const std::size_t entryBytes = static_cast<std::size_t>((header.entrySize + 7) / 8);
    for (int k = 0; k < header.mapLength; ++k) {
        uint8_t entry[4] = {0, 0, 0, 0};
        if (entryBytes > sizeof entry) {
            input.Skip(entryBytes);
            continue;
        }
        input.Read(entry, entryBytes);
        const int index = header.firstEntry + k;
        // Entries of other sizes or past the table have been read by now, which keeps the stream
        // in step, and are then dropped. With a first entry of 250 and a table of 256, k = 5 fills
        // the last place and k = 6 is dropped. For images that are not 8-bit the table is empty
        // and takes nothing.
        if (header.entrySize == 24 && index < static_cast<int>(table.size())) {
            // Stored blue, green, red.
            table[static_cast<std::size_t>(index)] = entry[2] | entry[1] << 8 | entry[0] << 16;
        }
    }
}

// One pixel from file order (blue, green, red[, alpha]) to memory order.
void StorePixel(const uint8_t* in, uint8_t* out, int bytes) {
    // The two buffers must not overlap: in place, the first assignment would overwrite the blue
    // byte before it had been moved.
    switch (bytes) {
        case 3:
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            break;
        case 4:
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
            break;
        // Pixels of 8 and 16 bits keep their byte order.
        default:
            std::memcpy(out, in, static_cast<std::size_t>(bytes));
            break;
    }
}

// Pixels are decoded in file order; pixel k of the file goes to column k % width of file row
// k / width, whose place depends on the descriptor. Run-length packets may continue on the
// next row; pixels past the last row are dropped.
void ReadPixels(TgaInput& input, const TgaHeader& header, Image& image) {
    const int width = header.width;
    const int height = header.height;
    const int bytes = header.depth / 8;
    // This descriptor bit says that the first row in the file is the top one; without it the file
    // starts at the bottom.
    const bool topFirst = (header.descriptor & 0x20) != 0;
    const bool compressed = header.imageType >= 9;
    uint8_t* data = image.Pixels().Data();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
    // For a 24-bit image 4 wide and 3 high, k = 9 is file row 2, column 1. Bottom-first that is
    // image row 0, so the pixel lands 3 bytes into the data. A width of 0 never gets to the
    // division, since there are then no pixels to place.
    auto place = [&](long long k) {
        const long long fileRow = k / width;
        const long long row = topFirst ? fileRow : height - 1 - fileRow;
        return data + static_cast<std::size_t>(row) * rowBytes +
               static_cast<std::size_t>(k % width) * static_cast<std::size_t>(bytes);
    };
    const long long total = static_cast<long long>(width) * height;
    if (!compressed) {
        std::vector<uint8_t> row(rowBytes);
        for (int r = 0; r < height; ++r) {
            input.Read(row.data(), rowBytes);
            for (int x = 0; x < width; ++x) {
                StorePixel(&row[static_cast<std::size_t>(x * bytes)],
                           place(static_cast<long long>(r) * width + x), bytes);
            }
        }
        return;
    }
    long long k = 0;
    uint8_t pixel[4];
    while (k < total) {
        uint8_t c = 0;
        input.Read(&c, 1);
        // The low seven bits hold the count less one: 0x83 repeats the next pixel 4 times, 0x02 is
        // followed by 3 separate pixels.
        const int count = (c & 0x7F) + 1;
        if ((c & 0x80) != 0) {
            input.Read(pixel, static_cast<std::size_t>(bytes));
            for (int i = 0; i < count && k < total; ++i, ++k) {
                StorePixel(pixel, place(k), bytes);
            }
        } else {
            // Unlike a run, whose one pixel is already read, this packet has bytes for each of its
            // pixels. Reading goes on past the last row so that the stream ends up behind the
            // packet.
            for (int i = 0; i < count; ++i, ++k) {
                input.Read(pixel, static_cast<std::size_t>(bytes));
                if (k < total) {
                    StorePixel(pixel, place(k), bytes);
                }
            }
        }
    }
}

// Has to run after the colour map is read, so that what remains is pixel data, and before the
// Image is allocated. The depth must already be checked, as a depth below 8 would divide by zero.
// A compressed 1024 by 1024 image of 24 bits has 3145728 bytes and needs at least 8192 in the
// file. When the stream cannot tell its length, the fixed limit alone applies.
void CheckSize(TgaInput& input, const TgaHeader& header) {
    const long long bytes =
        static_cast<long long>(header.width) * header.height * (header.depth / 8);
    const long long remaining = input.Remaining();
    // Each byte of a run-length file gives at most 128 pixels.
    const long long needed = header.imageType >= 9 ? bytes / (128LL * (header.depth / 8)) : bytes;
    if (bytes > kMaxImageBytes || (remaining >= 0 && needed > remaining)) {
        throw ZelError("Image size " + std::to_string(header.width) + "x" +
                       std::to_string(header.height) + " too large for the data in tga file '" +
                       input.Name() + "'");
    }
}

}  // namespace

std::unique_ptr<Image> DecodeTga(std::istream& in, const std::string& name) {
    TgaInput input(in, name);
    const TgaHeader header = ReadHeader(input);
    const int type = header.imageType;
    if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) {
        std::printf("Bad image type %x\n", static_cast<unsigned>(type));
        return nullptr;
    }
    const int depth = header.depth;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        throw ZelError("Unknown bit depth " + std::to_string(depth) + " in tga file '" + name +
                       "'");
    }
    input.Skip(static_cast<std::size_t>(header.idLength));
    // A full 256 entries even when the file stores fewer, so that any 8-bit pixel is a valid
    // index; entries the file does not fill stay 0.
    const int tableEntries = (depth == 8 && header.colourMapType != 0) ? 256 : 0;
    std::vector<int32_t> table(static_cast<std::size_t>(tableEntries), 0);
    // Read whatever the depth, because the pixels begin behind the map.
    if (header.colourMapType != 0) {
        ReadColourMap(input, header, table);
    }
    CheckSize(input, header);
    auto image = std::make_unique<Image>(header.width, header.height, depth, tableEntries);
    image->Table() = std::move(table);
    ReadPixels(input, header, *image);
    return image;
}

std::unique_ptr<Image> ReadTga(std::istream& in) {
    const std::string name = "???";
    try {
        std::unique_ptr<Image> image = DecodeTga(in, name);
        if (!image) {
            throw ZelError("ReadTGA error");
        }
        return image;
    } catch (const std::exception& e) {
        throw ZelError(std::string(e.what()) + ": Can't read TGA file " + name + ".");
    }
}

std::string TgaPathFor(const std::string& name) {
    // Without a '.' find gives npos and the whole name is kept. "door2.tga" becomes
    // "TGA\DOOR2.TGA".
    std::string path = "tga\\" + name.substr(0, name.find('.')) + ".TGA";
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return path;
}

std::unique_ptr<Image> LoadTga(const std::string& name, bool quiet) {
    const std::string path = TgaPathFor(name);
    try {
        // Opened inside the try, so quiet covers a file that cannot be opened as well as one with
        // bad data.
        InputFile file(path);
        std::unique_ptr<Image> image = DecodeTga(file, name);
        if (!image) {
            throw ZelError("ReadTGA error");
        }
        return image;
    } catch (const std::exception& e) {
        if (quiet) {
            return nullptr;
        }
        throw ZelError(std::string(e.what()) + ": Can't read TGA file " + path + ".");
    }
}

namespace {

void WriteTgaBytes(std::ostream& out, const Image& image) {
    const int bits = image.Bits();
    const int width = image.Width();
    const int height = image.Height();
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(bits);
    // Marks the top row as first, which is how Image holds its rows, so they are written without
    // flipping.
    header[17] = 0x20;
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const int bytes = bits / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
    std::vector<uint8_t> row(rowBytes);
    const uint8_t* data = image.Pixels().Data();
    // Ends early once the stream has failed; WriteTga then finds the failed state.
    for (int y = 0; y < height && out; ++y) {
        const uint8_t* src = data + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // Memory order red, green, blue[, alpha] to file order blue, green, red[, alpha];
            // the swap is its own inverse.
            StorePixel(src + x * bytes, &row[static_cast<std::size_t>(x * bytes)], bytes);
        }
        out.write(reinterpret_cast<const char*>(row.data()),
                  static_cast<std::streamsize>(rowBytes));
    }
    // Brings out a failure still hidden in the buffer before WriteTga tests the stream.
    out.flush();
}

}  // namespace

bool WriteTga(std::ostream& out, const Image& image, const std::string& name) {
    const int bits = image.Bits();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return true;
    }
    const std::string failed = "Write failed: Can't write TGA file " + name + ".";
    try {
        WriteTgaBytes(out, image);
    } catch (const ZelError& error) {
        throw ZelError(std::string(error.what()) + ": Can't write TGA file " + name + ".");
    } catch (const std::exception&) {
        // The stream's own failure text is the library's, not ours.
        throw ZelError(failed);
    }
    // Catches failures of streams that only set their state and do not throw.
    if (!out) {
        throw ZelError(failed);
    }
    return true;
}
