#pragma once
// Reads typed blocks from a binary stream through the registry of block types.
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <span>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "core/ZelError.h"
#include "stream/LoadCounts.h"

class BlockObject;
class BlockReader;

// Bad data found in a block stream by the checks of its readers; the text names the source.
class BlockDataError : public ZelError {
public:
    using ZelError::ZelError;
};
class Vertex2;
class Vertex3;
class Matrix;

// Creates one block of a registered type; the version is passed to the classes whose payload
// depends on it. A failing stream constructor propagates its exception.
using BlockFactoryFn = BlockObject* (*)(BlockReader& reader, int type, int version);

// One entry of the registry of block types.
struct BlockTypeEntry {
    int type;
    BlockFactoryFn create;
};

// Factory for a heap-allocated block whose stream constructor takes (reader, version).
template <class T>
BlockObject* MakeBlockWithVersion(BlockReader& reader, int /*type*/, int version) {
    return new T(reader, version);
}

// Factory for a heap-allocated block whose stream constructor takes only the reader.
template <class T>
BlockObject* MakeBlock(BlockReader& reader, int /*type*/, int /*version*/) {
    return new T(reader);
}

// The bytes a reader parses, seen as a stream buffer too: what the stream view reads is consumed
// from the reader, and the reader's reads move the view's position alike.
class BlockBytes : public std::streambuf {
public:
    void Reset(const unsigned char* first, const unsigned char* last) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(first));
        setg(begin, begin, begin + (last - first));
    }
    const unsigned char* Cursor() const { return reinterpret_cast<const unsigned char*>(gptr()); }
    std::size_t Left() const { return static_cast<std::size_t>(egptr() - gptr()); }
    std::size_t Used() const { return static_cast<std::size_t>(gptr() - eback()); }
    std::span<const unsigned char> All() const {
        return {reinterpret_cast<const unsigned char*>(eback()),
                static_cast<std::size_t>(egptr() - eback())};
    }
    void Skip(std::size_t n) { setg(eback(), gptr() + n, egptr()); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

class BlockReader {
public:
    // The largest type id the registry can hold.
    static constexpr int kMaxTypeId = 63;

    // Parses `data`, which outlives the reader. `sourceName` names the file in the texts of
    // errors found in its data. What the blocks read make is added to `counts`, or, without
    // them, to the reader's own.
    explicit BlockReader(std::span<const unsigned char> data, std::string sourceName = "",
                         LoadCounts* counts = nullptr);
    // Parses `data`, which `keeper` keeps alive; blocks may share the keeper to use the data
    // after the reader is gone.
    BlockReader(std::span<const unsigned char> data, std::shared_ptr<const void> keeper,
                std::string sourceName, LoadCounts* counts = nullptr);
    // Reads what is left of the stream into memory first. When the reader goes, a stream that
    // can seek stands just after the bytes the reader used.
    explicit BlockReader(std::istream& in, std::string sourceName = "",
                         LoadCounts* counts = nullptr);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // The next block, or null for the end marker. The caller owns the block.
    // Throws ZelError "Unknown block ID." for an unregistered type id.
    BlockObject* ReadObject();

    // The next block as a T (the caller owns it), or null for the end marker; a block of another
    // class is freed and refused with Fail(`notAT`).
    template <class T>
    T* ReadObjectAs(const char* notAT) {
        BlockObject* block = ReadObject();
        if (block == nullptr)
            return nullptr;
        if (T* object = dynamic_cast<T*>(block))
            return object;
        Refuse(block, notAT);
    }

    // Reads n raw bytes; too few left fails naming the source.
    void Read(void* buffer, std::size_t n) {
        if (n > bytes_.Left())
            FailShort();
        if (n == 0)
            return;
        std::memcpy(buffer, bytes_.Cursor(), n);
        bytes_.Skip(n);
    }
    // The next n bytes, consumed, where they lie in the data (valid while the data is); too few
    // left fails naming the source.
    const unsigned char* Take(std::size_t n) {
        if (n > bytes_.Left())
            FailShort();
        const unsigned char* at = bytes_.Cursor();
        bytes_.Skip(n);
        return at;
    }
    int32_t ReadInt32() { return Int32At(Take(4)); }
    float ReadFloat() { return std::bit_cast<float>(static_cast<uint32_t>(ReadInt32())); }
    Vertex2 ReadVertex2();
    Vertex3 ReadVertex3();
    Matrix ReadMatrix();
    // Reads `count` little-endian floats into `out`, all in one piece.
    void ReadFloats(float* out, std::size_t count);
    // Reads `count` vertices in one piece.
    void ReadVertex3s(Vertex3* out, std::size_t count);
    void ReadVertex2s(Vertex2* out, std::size_t count);

    // A stream over what is left; what it reads is consumed.
    std::istream& Stream() {
        view_.clear();
        return view_;
    }
    const std::string& SourceName() const { return sourceName_; }
    // Every byte of the data, read or not.
    std::span<const unsigned char> Bytes() const { return bytes_.All(); }
    // What keeps the data alive beyond the reader; null when nothing does.
    const std::shared_ptr<const void>& DataKeeper() const { return keeper_; }
    LoadCounts& Counts() { return counts_ != nullptr ? *counts_ : ownCounts_; }
    // Throws BlockDataError with the text and the source name, for bad data found by a reader.
    [[noreturn]] void Fail(const std::string& what) const;
    // Checks a count read from the stream: not negative, and `count` items of `bytesEach` bytes
    // fit in what is left and under a fixed ceiling; else Fail naming what was counted.
    int CheckCount(int32_t count, std::size_t bytesEach, const char* what);
    // Bytes left.
    long long Remaining() const { return static_cast<long long>(bytes_.Left()); }
    // Steps back over the last n bytes read (at most all of them).
    void Unread(std::size_t n);

private:
    static int32_t Int32At(const unsigned char* bytes) {
        const uint32_t bits =
            static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        return static_cast<int32_t>(bits);
    }
    [[noreturn]] void FailShort() const;
    // Frees the block and fails with the text.
    [[noreturn]] void Refuse(BlockObject* block, const std::string& what) const;

    // Makes a vector's new bytes without zeroing them: the stream's bytes are read over them.
    template <class T>
    struct UnzeroedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnzeroedAllocator<U>;
        };
        UnzeroedAllocator() = default;
        template <class U>
        explicit UnzeroedAllocator(const UnzeroedAllocator<U>&) {}
        template <class U>
        void construct(U* at) {
            ::new (static_cast<void*>(at)) U;
        }
        template <class U, class... Args>
        void construct(U* at, Args&&... args) {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };

    // The stream's bytes, for a reader made on a stream.
    std::vector<unsigned char, UnzeroedAllocator<unsigned char>> owned_;
    std::shared_ptr<const void> keeper_;
    BlockBytes bytes_;
    std::istream view_{&bytes_};
    std::istream* source_ = nullptr;  // the stream read whole, put back after the used bytes
    std::streampos sourceStart_ = -1;
    std::string sourceName_;
    LoadCounts* counts_;
    LoadCounts ownCounts_;
    int depth_ = 0;  // nesting of ReadObject, bounded against hostile data
};

// The registry of block types. Each layer registers the block classes it owns (stream its own
// at once, the others through their Register...BlockTypes functions, which the program calls at
// start-up); a type id registered again keeps its first factory. Safe from any thread.
void RegisterBlockTypes(const BlockTypeEntry* entries, int count);
// The factory of a registered type id, or null.
BlockFactoryFn FindBlockFactory(int type);
