/*
 * Stores pictures of four depths and turns them into opaque or alpha-carrying 32-bit RGBA. An
 * Image owns a PixelBuffer and an optional colour table; it is built empty, copied, or decoded
 * from a TGA stream, and its conversion reads the buffer's bytes directly while flipping goes
 * through GetPixel and SetPixel. RawImage is a separate plain record with its own converters,
 * which share one row loop and return a new record that the caller must release with FreeRawImage.
 * Both paths use the same 16-bit expansion.
 */
#include "render/Image.h"

#include <cstring>
#include <new>

#include "core/ZelError.h"
#include "render/TgaFile.h"
#include "stream/BlockReader.h"

namespace {

// Image's constructor checks against this before the buffer is sized with bits / 8, so a pixel
// there takes a whole number of bytes.
bool KnownDepth(int bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// 16-bit TGA value to red, green, blue; each 5-bit channel refilled from its own top bits.
void Expand16(uint32_t f, uint8_t* rgba) {
    // Red sits in bits 10 to 14. The shift by 7 moves it to the top five bits of the byte and its
    // three highest bits fill the rest: 31 becomes 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
    rgba[0] = static_cast<uint8_t>(((f >> 7) & 0xF8) | ((f >> 12) & 7));
    rgba[1] = static_cast<uint8_t>(((f >> 2) & 0xF8) | ((f >> 8) & 3));
    rgba[2] = static_cast<uint8_t>(((f << 3) & 0xF8) | ((f >> 2) & 7));
    // Bit 15 is not looked at, so the pixel comes out opaque whatever the file's alpha bit says.
    rgba[3] = 255;
}

}  // namespace

// PixelBuffer --------------------------------------------------------------------------------

PixelBuffer::PixelBuffer(int bits, int width, int height)
    : bits_(bits), width_(width), height_(height) {
    // Each factor is widened before multiplying, so a large picture does not overflow int. A
    // negative size would turn into a huge one here, which is why Image rejects it first. The new
    // bytes start at zero.
    data_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                 static_cast<std::size_t>(bits / 8));
}

// Stores the low bits of value that fit the depth, lowest byte first for 8 to 24 bits, and drops
// the rest. Coordinates are not checked: x must be below the width and y below the height.
void PixelBuffer::SetPixel(int x, int y, int value) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x);
    const auto v = static_cast<uint32_t>(value);
    switch (bits_) {
        case 8:
            data_[at] = static_cast<uint8_t>(v);
            break;
        case 16:
            data_[at * 2] = static_cast<uint8_t>(v);
            data_[at * 2 + 1] = static_cast<uint8_t>(v >> 8);
            break;
        case 24:
            data_[at * 3] = static_cast<uint8_t>(v);
            data_[at * 3 + 1] = static_cast<uint8_t>(v >> 8);
            data_[at * 3 + 2] = static_cast<uint8_t>(v >> 16);
            break;
        default:
            // memcpy writes the four bytes in the machine's own order and needs no alignment of
            // the byte vector; GetPixel reads them back the same way.
            std::memcpy(&data_[at * 4], &v, 4);
            break;
    }
}

int PixelBuffer::GetPixel(int x, int y) const {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                           static_cast<std::size_t>(x);
    switch (bits_) {
        case 8:
            // The sign is extended, so a stored 200 comes back as -56. Passing that to SetPixel
            // stores 200 again, because only the low byte is kept.
            return static_cast<int8_t>(data_[at]);
        case 16:
            return data_[at * 2] | data_[at * 2 + 1] << 8;
        case 24:
            // Red is the lowest byte: red 1, green 2, blue 3 gives 0x030201.
            return data_[at * 3] | data_[at * 3 + 1] << 8 | data_[at * 3 + 2] << 16;
        default: {
            int32_t v = 0;
            std::memcpy(&v, &data_[at * 4], 4);
            return v;
        }
    }
}

int PixelBuffer::Clear() {
    std::fill(data_.begin(), data_.end(), uint8_t{0});
    return 0;
}

int PixelBuffer::Fill() {
    std::fill(data_.begin(), data_.end(), uint8_t{0xFF});
    // The value matches what GetPixel now gives at 8 and 32 bits; at 16 bits it would give 65535.
    return -1;
}

// Image --------------------------------------------------------------------------------------

Image::Image(int width, int height, int bits, int tableEntries) : bits_(bits) {
    if (!KnownDepth(bits)) {
        throw ZelError("Unknown bit depth in tga file.");
    }
    if (width < 0 || height < 0) {
        throw ZelError("Bad image size.");
    }
    // Made only after both checks, since the buffer itself tests neither depth nor size.
    pixels_ = std::make_unique<PixelBuffer>(bits, width, height);
    if (tableEntries > 0) {
        table_.assign(static_cast<std::size_t>(tableEntries), 0);
    }
}

// A deep copy: pixels and table are duplicated, so changing one image leaves the other alone. It
// dereferences other.pixels_, which TakeFrom keeps non-null even for an emptied image.
Image::Image(const Image& other)
    : BlockObject(other),
      pixels_(std::make_unique<PixelBuffer>(*other.pixels_)),
      table_(other.table_),
      bits_(other.bits_) {}

// The depth of 8 only fills the member until TakeFrom brings in the decoded picture's own depth,
// pixels and table. If decoding throws, no Image comes into being.
Image::Image(BlockReader& reader) : bits_(8) {
    std::unique_ptr<Image> decoded = ReadTga(reader.Stream());
    TakeFrom(*decoded);
}

void Image::TakeFrom(Image& other) {
    pixels_ = std::move(other.pixels_);
    table_ = std::move(other.table_);
    bits_ = other.bits_;
    // The source gets a 0 by 0 buffer instead of a null pointer, because Width, Height and Pixels
    // dereference it unchecked. For the same reason an image must not take from itself: it would
    // end up empty.
    other.pixels_ = std::make_unique<PixelBuffer>(other.bits_, 0, 0);
    other.table_.clear();
}

void Image::Print(std::ostream&) const {}

void Image::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockImage, 1);
    WriteTga(out, *this);
}

// Builds a new image and leaves this one unchanged. The source depth picks the loop; rows have no
// padding, so one running pixel index covers the whole picture.
std::unique_ptr<Image> Image::ConvertTo32() const {
    auto result = std::make_unique<Image>(Width(), Height(), 32, 0);
    const uint8_t* src = pixels_->Data();
    uint8_t* dst = result->Pixels().Data();
    const std::size_t count =
        static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
    switch (bits_) {
        case 8: {
            uint8_t palette[256][4];
            for (int i = 0; i < 256; ++i) {
                if (HasTable()) {
                    // Indices beyond the table's end become black, so any source byte finds a
                    // filled palette row. An entry of 0x0000FF gives red 255, green 0, blue 0.
                    const auto entry = static_cast<uint32_t>(
                        i < TableEntries() ? table_[static_cast<std::size_t>(i)] : 0);
                    palette[i][0] = static_cast<uint8_t>(entry);
                    palette[i][1] = static_cast<uint8_t>(entry >> 8);
                    palette[i][2] = static_cast<uint8_t>(entry >> 16);
                } else {
                    palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i);
                }
                palette[i][3] = 255;
            }
            for (std::size_t p = 0; p < count; ++p) {
                std::memcpy(dst + p * 4, palette[src[p]], 4);
            }
            break;
        }
        case 16:
            for (std::size_t p = 0; p < count; ++p) {
                Expand16(static_cast<uint32_t>(src[p * 2] | src[p * 2 + 1] << 8), dst + p * 4);
            }
            break;
        case 24:
            for (std::size_t p = 0; p < count; ++p) {
                dst[p * 4] = src[p * 3];
                dst[p * 4 + 1] = src[p * 3 + 1];
                dst[p * 4 + 2] = src[p * 3 + 2];
                dst[p * 4 + 3] = 255;
            }
            break;
        case 32:
            // An empty picture has no bytes, and its data pointers may be null, which memcpy must
            // not be given. Unlike RawImageTo32From32, this copy keeps the source's alpha.
            if (count > 0) {
                std::memcpy(dst, src, count * 4);
            }
            break;
        default:
            throw ZelError("Unknown bit depth in tga file.");
    }
    return result;
}

void Image::FlipVertical() {
    const int height = Height();
    const int width = Width();
    // Swaps row i with its mirror and stops halfway, as going on would swap the rows back. With
    // height 5 it swaps 0 with 4 and 1 with 3; row 2 stays.
    for (int i = 0; i < height / 2; ++i) {
        for (int x = 0; x < width; ++x) {
            const int a = pixels_->GetPixel(x, i);
            pixels_->SetPixel(x, i, pixels_->GetPixel(x, height - 1 - i));
            pixels_->SetPixel(x, height - 1 - i, a);
        }
    }
}

// RawImage -----------------------------------------------------------------------------------

RawImage* AllocRawImage(int width, int height, int bits, bool withTable) {
    // The non-throwing new turns a failed allocation into the null result; the unique_ptr frees
    // the record on the later failure path.
    auto image = std::unique_ptr<RawImage>(new (std::nothrow) RawImage);
    if (!image) {
        return nullptr;
    }
    // Only the low 16 bits are kept, so 65537 becomes 1. The stride and size below use the stored
    // values, which keeps them consistent with each other.
    image->width = static_cast<uint16_t>(width);
    image->height = static_cast<uint16_t>(height);
    image->bits = static_cast<uint8_t>(bits);
    image->stride = image->width * image->bits / 8;
    // Room for one extra column and row, though rows stay stride bytes apart, so the slack lies
    // after the last row. At 4 by 4 and 32 bits the rows use 64 bytes, size is 100, and the guard
    // takes bytes 100 to 103.
    const std::size_t size = static_cast<std::size_t>(image->width + 1) *
                             static_cast<std::size_t>(image->height + 1) *
                             static_cast<std::size_t>(image->bits / 8);
    try {
        image->pixels.assign(size + 4, 0);
        // Guard after the pixels: three fixed marker bytes and a zero.
        image->pixels[size] = 0x5A;
        image->pixels[size + 1] = 0xEA;
        image->pixels[size + 2] = 0x1A;
        image->pixels[size + 3] = 0;
        if (withTable) {
            image->table.assign(774, 0);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return image.release();
}

// Null is accepted, since delete ignores it.
void FreeRawImage(RawImage* image) {
    delete image;
}

namespace {

// Shared loop of the four converters: toRgba gets one source pixel and the four bytes to write.
// Returns null when the result cannot be allocated. The converters do not check source.bits, so
// the caller must choose the one that fits.
template <class PixelFn>
RawImage* ConvertRaw(const RawImage& source, PixelFn toRgba) {
    RawImage* result = AllocRawImage(source.width, source.height, 32, false);
    if (result == nullptr) {
        return nullptr;
    }
    const int bytes = source.bits / 8;
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * source.stride;
        uint8_t* out = result->pixels.data() + static_cast<std::size_t>(y) * result->stride;
        for (int x = 0; x < source.width; ++x) {
            toRgba(row + x * bytes, out + x * 4);
        }
    }
    return result;
}

}  // namespace

RawImage* RawImageTo32From8(const RawImage& source) {
    uint8_t palette[256][4] = {};
    for (int i = 0; i < 256; ++i) {
        // Copies a row only when all four of its bytes lie inside the table, so a short or empty
        // table is not read past its end: 10 bytes fill rows 0 and 1, and the others stay zero.
        if (static_cast<std::size_t>(i * 4 + 4) <= source.table.size()) {
            std::memcpy(palette[i], &source.table[static_cast<std::size_t>(i * 4)], 4);
        }
        // The transparent index keeps the fourth byte from the table, or 0 without one; other
        // indices become opaque. The default of -1 matches no index.
        if (i != source.transparentIndex) {
            palette[i][3] = 255;
        }
    }
    return ConvertRaw(source,
                      [&](const uint8_t* in, uint8_t* out) { std::memcpy(out, palette[*in], 4); });
}

RawImage* RawImageTo32From16(const RawImage& source) {
    return ConvertRaw(source, [](const uint8_t* in, uint8_t* out) {
        // The low byte comes first in memory, as PixelBuffer stores it too.
        Expand16(static_cast<uint32_t>(in[0] | in[1] << 8), out);
    });
}

RawImage* RawImageTo32From24(const RawImage& source) {
    return ConvertRaw(source, [](const uint8_t* in, uint8_t* out) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    });
}

// The source's fourth byte is ignored and the result is opaque.
RawImage* RawImageTo32From32(const RawImage& source) {
    return ConvertRaw(source, [](const uint8_t* in, uint8_t* out) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    });
}
