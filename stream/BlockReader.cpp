#include "stream/BlockReader.h"

#include <array>
#include <atomic>
#include <bit>
#include <iterator>

#include "core/Matrix.h"
#include "core/StreamBytes.h"
#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "core/ZelError.h"
#include "stream/BlockObject.h"

namespace {

// Nested blocks deeper than this are refused, so hostile data cannot exhaust the stack.
constexpr int kMaxNesting = 64;

using FactoryArray = std::array<std::atomic<BlockFactoryFn>, BlockReader::kMaxTypeId + 1>;

FactoryArray& Factories() {
    static FactoryArray factories{};
    return factories;
}

}  // namespace

void RegisterBlockTypes(const BlockTypeEntry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        const int type = entries[i].type;
        if (type < 0 || type > BlockReader::kMaxTypeId)
            continue;
        BlockFactoryFn none = nullptr;
        Factories()[static_cast<std::size_t>(type)].compare_exchange_strong(none,
                                                                            entries[i].create);
    }
}

BlockFactoryFn FindBlockFactory(int type) {
    if (type < 0 || type > BlockReader::kMaxTypeId)
        return nullptr;
    return Factories()[static_cast<std::size_t>(type)].load();
}

BlockReader::BlockReader(std::istream& in, std::string sourceName, LoadCounts* counts)
    : in_(in), sourceName_(std::move(sourceName)), counts_(counts) {}

BlockObject* BlockReader::ReadObject() {
    const int32_t type = ReadInt32();
    const int32_t version = ReadInt32();
    if (type == kBlockEndMarker) {
        return nullptr;
    }
    const BlockFactoryFn create = FindBlockFactory(type);
    if (create == nullptr) {
        throw ZelError("Unknown block ID.");
    }
    if (depth_ >= kMaxNesting) {
        Fail("blocks nested too deeply");
    }
    ++depth_;
    try {
        BlockObject* block = create(*this, type, version);
        --depth_;
        return block;
    } catch (...) {
        --depth_;
        throw;
    }
}

void BlockReader::Read(void* buffer, std::size_t n) {
    if (streambytes::Read(in_, buffer, n) != n) {
        Fail("unexpected end of data");
    }
}

namespace {

int32_t Int32At(const unsigned char* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(bits);
}

float FloatAt(const unsigned char* bytes) {
    return std::bit_cast<float>(static_cast<uint32_t>(Int32At(bytes)));
}

}  // namespace

int32_t BlockReader::ReadInt32() {
    unsigned char bytes[4];
    Read(bytes, 4);
    return Int32At(bytes);
}

float BlockReader::ReadFloat() {
    unsigned char bytes[4];
    Read(bytes, 4);
    return FloatAt(bytes);
}

Vertex2 BlockReader::ReadVertex2() {
    unsigned char bytes[8];
    Read(bytes, sizeof bytes);
    return {FloatAt(bytes), FloatAt(bytes + 4)};
}

Vertex3 BlockReader::ReadVertex3() {
    unsigned char bytes[12];
    Read(bytes, sizeof bytes);
    return {FloatAt(bytes), FloatAt(bytes + 4), FloatAt(bytes + 8)};
}

Matrix BlockReader::ReadMatrix() {
    unsigned char bytes[sizeof(Matrix::m)];
    Read(bytes, sizeof bytes);
    Matrix matrix;
    for (std::size_t i = 0; i < std::size(matrix.m); ++i) {
        matrix.m[i] = FloatAt(bytes + 4 * i);
    }
    return matrix;
}

void BlockReader::Refuse(BlockObject* block, const std::string& what) const {
    delete block;
    Fail(what);
}

void BlockReader::Fail(const std::string& what) const {
    const std::string source = sourceName_.empty() ? std::string("block stream") : sourceName_;
    throw BlockDataError("Bad data in " + source + ": " + what + ".");
}

int BlockReader::CheckCount(int32_t count, std::size_t bytesEach, const char* what) {
    // No block of the game holds more than this many bytes in one array.
    constexpr long long kMaxArrayBytes = 256LL << 20;
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(bytesEach);
    const long long remaining = Remaining();
    if (count < 0 || bytes > kMaxArrayBytes || (remaining >= 0 && bytes > remaining)) {
        Fail(std::string("bad ") + what + " count " + std::to_string(count));
    }
    return count;
}

long long BlockReader::Remaining() {
    if (!in_.good()) {
        return -1;
    }
    const std::streampos here = in_.tellg();
    if (here == std::streampos(-1)) {
        in_.clear();
        return -1;
    }
    // The end of the data stays where it is while the reader reads: found once, with the two
    // seeks that also throw away the stream's buffer.
    if (!endKnown_) {
        in_.seekg(0, std::ios::end);
        end_ = in_.tellg();
        in_.seekg(here);
        if (end_ == std::streampos(-1) || !in_.good()) {
            in_.clear();
            in_.seekg(here);
            return -1;
        }
        endKnown_ = true;
    }
    return static_cast<long long>(end_ - here);
}
