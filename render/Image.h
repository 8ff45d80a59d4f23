#pragma once
// Pictures of 8, 16, 24 or 32 bits per pixel (block type 19, whose payload is a TGA file).
//
// Rows are stored top row first without padding. 16-bit pixels are the TGA file's value
// (bit 15 alpha, 5 bits each red, green, blue); 24 bits are red, green, blue; 32 bits red,
// green, blue, alpha. A colour-table entry is red + green * 256 + blue * 65536.
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "stream/BlockObject.h"

class BlockReader;

// Pixel storage of an image.
class PixelBuffer {
public:
    PixelBuffer(int bits, int width, int height);

    void SetPixel(int x, int y, int value);
    // 8 bits: the byte as a signed value; 16 and 24 bits: unsigned; 32 bits: the int32.
    int GetPixel(int x, int y) const;
    uint8_t* Data() { return data_.data(); }
    const uint8_t* Data() const { return data_.data(); }
    // All bytes 0; returns 0.
    int Clear();
    // All bytes 0xFF; returns -1.
    int Fill();

    int Bits() const { return bits_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t ByteSize() const { return data_.size(); }
    int BytesPerPixel() const { return bits_ / 8; }

private:
    int bits_;
    int width_;
    int height_;
    std::vector<uint8_t> data_;
};

class Image : public BlockObject {
public:
    // Depths 8, 16, 24 and 32 only; a table is made when tableEntries is above 0. Throws
    // ZelError for another depth or a negative size.
    Image(int width, int height, int bits, int tableEntries);
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    // Reads the TGA file that is the block's payload.
    explicit Image(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockImage; }

    // A 32-bit copy without colour table; the caller owns it. An 8-bit image without table is
    // taken as grey levels.
    std::unique_ptr<Image> ConvertTo32() const;
    void FlipVertical();

    PixelBuffer& Pixels() { return *pixels_; }
    const PixelBuffer& Pixels() const { return *pixels_; }
    int Width() const { return pixels_->Width(); }
    int Height() const { return pixels_->Height(); }
    int Bits() const { return bits_; }
    int TableEntries() const { return static_cast<int>(table_.size()); }
    std::vector<int32_t>& Table() { return table_; }
    const std::vector<int32_t>& Table() const { return table_; }
    bool HasTable() const { return !table_.empty(); }

    // Takes over the contents of another image, which is left empty.
    void TakeFrom(Image& other);

private:
    std::unique_ptr<PixelBuffer> pixels_;
    std::vector<int32_t> table_;
    int bits_;
};

// Plain picture record of the renderer's raw upload path.
class RawImage {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // (width + 1) * (height + 1) * bits / 8 bytes
    std::vector<uint8_t> table;   // 774 bytes, or empty
    int32_t stride = 0;           // width * bits / 8
    int32_t transparentIndex = -1;
    int32_t bits = 0;
};

// Null when the pixels cannot be allocated. Width, height and bits are taken as 16-bit values.
RawImage* AllocRawImage(int width, int height, int bits, bool withTable);
void FreeRawImage(RawImage* image);
RawImage* RawImageTo32From8(const RawImage& source);
RawImage* RawImageTo32From16(const RawImage& source);
RawImage* RawImageTo32From24(const RawImage& source);
RawImage* RawImageTo32From32(const RawImage& source);
