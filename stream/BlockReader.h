#pragma once
// Reads typed blocks from a binary stream through the registry of block types.
#include <cstdint>
#include <istream>
#include <string>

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

class BlockReader {
public:
    // The largest type id the registry can hold.
    static constexpr int kMaxTypeId = 63;

    // `sourceName` names the file in the texts of errors found in its data. What the blocks
    // read make is added to `counts`, or, without them, to the reader's own.
    explicit BlockReader(std::istream& in, std::string sourceName = "",
                         LoadCounts* counts = nullptr);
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

    // Reads n raw bytes; a short stream throws ZelError naming the source.
    void Read(void* buffer, std::size_t n);
    int32_t ReadInt32();
    float ReadFloat();
    Vertex2 ReadVertex2();
    Vertex3 ReadVertex3();
    Matrix ReadMatrix();

    std::istream& Stream() { return in_; }
    const std::string& SourceName() const { return sourceName_; }
    LoadCounts& Counts() { return counts_ != nullptr ? *counts_ : ownCounts_; }
    // Throws BlockDataError with the text and the source name, for bad data found by a reader.
    [[noreturn]] void Fail(const std::string& what) const;
    // Checks a count read from the stream: not negative, and `count` items of `bytesEach` bytes
    // fit in what is left of the stream (when its size is known) and under a fixed ceiling;
    // else Fail naming what was counted.
    int CheckCount(int32_t count, std::size_t bytesEach, const char* what);
    // Bytes left in the stream, or -1 when the stream cannot tell.
    long long Remaining();

private:
    // Frees the block and fails with the text.
    [[noreturn]] void Refuse(BlockObject* block, const std::string& what) const;

    std::istream& in_;
    std::string sourceName_;
    LoadCounts* counts_;
    LoadCounts ownCounts_;
    int depth_ = 0;  // nesting of ReadObject, bounded against hostile data
    bool endKnown_ = false;
    std::streampos end_ = 0;  // offset of the end of the data, once endKnown_
};

// The registry of block types. Each layer registers the block classes it owns (stream its own
// at once, the others through their Register...BlockTypes functions, which the program calls at
// start-up); a type id registered again keeps its first factory. Safe from any thread.
void RegisterBlockTypes(const BlockTypeEntry* entries, int count);
// The factory of a registered type id, or null.
BlockFactoryFn FindBlockFactory(int type);
