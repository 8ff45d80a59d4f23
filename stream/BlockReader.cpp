/*
 * Turns a run of bytes into block objects. A table of factories indexed by type id is filled
 * first; ReadObject then reads a header, looks up the factory and hands it the reader, and the
 * factory may call ReadObject again for nested blocks. The typed reads and the stream view share
 * one cursor in BlockBytes, so they can be mixed freely. Bad data ends in an exception, and the
 * destructor puts a seekable source stream back to match what was used.
 */
#include "stream/BlockReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <iterator>
#include <type_traits>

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

// The table is built on the first call, so code that registers types during static initialisation
// finds it ready whatever the order of the source files.
FactoryArray& Factories() {
    static FactoryArray factories{};
    return factories;
}

}  // namespace

void RegisterBlockTypes(const BlockTypeEntry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        // Ids outside 0 to 63 are skipped without an error; reading such a block later throws as
        // unknown.
        const int type = entries[i].type;
        if (type < 0 || type > BlockReader::kMaxTypeId)
            continue;
        // Must be null again on each round, because a failed exchange overwrites it with the
        // factory already stored.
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

// Moves the read cursor within the data and returns its new offset from the start. With 100 bytes
// and the cursor at 40, an offset of -10 from the current position gives 30. Offset 100, just past
// the last byte, is allowed; 101 returns -1 and leaves the cursor alone.
std::streambuf::pos_type BlockBytes::seekoff(off_type offset, std::ios_base::seekdir dir,
                                             std::ios_base::openmode which) {
    if ((which & std::ios_base::in) == 0)
        return pos_type(off_type(-1));
    const off_type base = dir == std::ios_base::beg   ? 0
                          : dir == std::ios_base::cur ? gptr() - eback()
                                                      : egptr() - eback();
    const off_type target = base + offset;
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

std::streambuf::pos_type BlockBytes::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

BlockReader::BlockReader(std::span<const unsigned char> data, std::string sourceName,
                         LoadCounts* counts)
    : sourceName_(std::move(sourceName)), counts_(counts) {
    bytes_.Reset(data.data(), data.data() + data.size());
}

BlockReader::BlockReader(std::span<const unsigned char> data, std::shared_ptr<const void> keeper,
                         std::string sourceName, LoadCounts* counts)
    : BlockReader(data, std::move(sourceName), counts) {
    keeper_ = std::move(keeper);
}

BlockReader::BlockReader(std::istream& in, std::string sourceName, LoadCounts* counts)
    : sourceName_(std::move(sourceName)), counts_(counts) {
    // The stream's buffer is asked directly, so that a stream throwing on failure never throws
    // a library text from here; a short read ends the data where it stops.
    std::streambuf* source = in.good() ? in.rdbuf() : nullptr;
    if (source != nullptr) {
        // Finding the length means going to the end and back, so all three seeks have to succeed
        // before the stream counts as seekable.
        const std::streampos here = source->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        const std::streampos end =
            here == std::streampos(-1)
                ? std::streampos(-1)
                : source->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        if (end != std::streampos(-1) &&
            source->pubseekpos(here, std::ios_base::in) != std::streampos(-1)) {
            // From position 100 with the end at 1000, 900 bytes are reserved; the second resize
            // cuts them to the number that arrived.
            owned_.resize(static_cast<std::size_t>(end - here));
            owned_.resize(streambytes::Read(in, owned_.data(), owned_.size()));
            // The stream now stands after the bytes read: a reader that uses them all leaves it
            // there without seeking.
            source_ = &in;
            sourceStart_ = here;
        } else {
            // A stream that cannot seek is read to its end.
            unsigned char chunk[65536];
            std::size_t got = 0;
            while ((got = streambytes::Read(in, chunk, sizeof chunk)) > 0) {
                owned_.insert(owned_.end(), chunk, chunk + got);
            }
        }
    }
    // Set only now that owned_ has its final size, since growing the vector moves its bytes and
    // would leave the cursor dangling.
    bytes_.Reset(owned_.data(), owned_.data() + owned_.size());
}

BlockReader::~BlockReader() {
    if (source_ == nullptr)
        return;
    // Reading to the end may have left end or failure bits set, which would stop the caller from
    // reading on.
    source_->clear();
    if (bytes_.Left() == 0)
        return;
    if (std::streambuf* source = source_->rdbuf()) {
        // A stream taken over at position 100, with 40 bytes used, is left at 140.
        source->pubseekpos(sourceStart_ + static_cast<std::streamoff>(bytes_.Used()),
                           std::ios_base::in);
    }
}

BlockObject* BlockReader::ReadObject() {
    // The version is read before the type is tested, so an end marker also consumes its full 8
    // bytes.
    const int32_t type = ReadInt32();
    const int32_t version = ReadInt32();
    if (type == kBlockEndMarker) {
        return nullptr;
    }
    const BlockFactoryFn create = FindBlockFactory(type);
    if (create == nullptr) {
        throw ZelError("Unknown block ID.");
    }
    // The outermost block enters with depth 0, so 64 levels may be open and the 65th is refused.
    if (depth_ >= kMaxNesting) {
        Fail("blocks nested too deeply");
    }
    ++depth_;
    try {
        BlockObject* block = create(*this, type, version);
        --depth_;
        return block;
    } catch (...) {
        // The depth is restored on failure too, so a caller that catches the error can keep using
        // the reader.
        --depth_;
        throw;
    }
}

void BlockReader::FailShort() const {
    Fail("unexpected end of data");
}

void BlockReader::Unread(std::size_t n) {
    // Clamped because seekoff refuses a target before the start and would not move at all; with 4
    // bytes used, Unread(8) goes back 4.
    const std::size_t back = std::min(n, bytes_.Used());
    bytes_.pubseekoff(-static_cast<std::streamoff>(back), std::ios_base::cur, std::ios_base::in);
}

namespace {

// Assembles the bits by value, independent of byte order and alignment; the bytes 0, 0, 128, 63
// give 0x3F800000, which is 1.0.
float FloatAt(const unsigned char* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
    return std::bit_cast<float>(bits);
}

}  // namespace

Vertex2 BlockReader::ReadVertex2() {
    const unsigned char* bytes = Take(8);
    return {FloatAt(bytes), FloatAt(bytes + 4)};
}

Vertex3 BlockReader::ReadVertex3() {
    const unsigned char* bytes = Take(12);
    return {FloatAt(bytes), FloatAt(bytes + 4), FloatAt(bytes + 8)};
}

Matrix BlockReader::ReadMatrix() {
    Matrix matrix;
    // Fills m in its storage order, so the order of its elements is part of the stream format.
    ReadFloats(matrix.m, std::size(matrix.m));
    return matrix;
}

namespace {

// Whether an array of T is its floats one after another, so that the data copies straight in.
template <class T>
constexpr bool kPackedFloats =
    std::is_trivially_copyable_v<T> &&
    sizeof(T) % sizeof(float) == 0 && std::endian::native == std::endian::little;

}  // namespace

void BlockReader::ReadVertex3s(Vertex3* out, std::size_t count) {
    if (count == 0)
        return;
    // Dividing what is left avoids the overflow that 12 * count could hit; with 30 bytes left, 2
    // vertices pass and 3 fail before anything is written.
    if (count > bytes_.Left() / 12)
        FailShort();
    // The copy is valid only if Vertex3 is exactly three packed floats; any other layout falls
    // back to one vertex at a time.
    if constexpr (kPackedFloats<Vertex3> && sizeof(Vertex3) == 12) {
        std::memcpy(static_cast<void*>(out), Take(12 * count), 12 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = ReadVertex3();
    }
}

void BlockReader::ReadVertex2s(Vertex2* out, std::size_t count) {
    if (count == 0)
        return;
    if (count > bytes_.Left() / 8)
        FailShort();
    if constexpr (kPackedFloats<Vertex2> && sizeof(Vertex2) == 8) {
        std::memcpy(static_cast<void*>(out), Take(8 * count), 8 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = ReadVertex2();
    }
}

void BlockReader::ReadFloats(float* out, std::size_t count) {
    // Returning early keeps a possibly null out away from memcpy, which does not allow null even
    // for zero bytes.
    if (count == 0)
        return;
    if (count > bytes_.Left() / 4)
        FailShort();
    const unsigned char* bytes = Take(4 * count);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, bytes, 4 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = FloatAt(bytes + 4 * i);
        }
    }
}

void BlockReader::Refuse(BlockObject* block, const std::string& what) const {
    // Freed first, because Fail throws and nothing after it runs.
    delete block;
    Fail(what);
}

void BlockReader::Fail(const std::string& what) const {
    // For a source named level.dat the text reads "Bad data in level.dat: bad face count -1."
    const std::string source = sourceName_.empty() ? std::string("block stream") : sourceName_;
    throw BlockDataError("Bad data in " + source + ": " + what + ".");
}

int BlockReader::CheckCount(int32_t count, std::size_t bytesEach, const char* what) {
    // No block of the game holds more than this many bytes in one array.
    constexpr long long kMaxArrayBytes = 256LL << 20;
    // Widened to 64 bits before multiplying: 400,000,000 items of 12 bytes make 4,800,000,000,
    // which would wrap in 32 bits and could pass as a small size.
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(bytesEach);
    if (count < 0 || bytes > kMaxArrayBytes || bytes > Remaining()) {
        Fail(std::string("bad ") + what + " count " + std::to_string(count));
    }
    return count;
}
