// Little-endian binary form of the AI's saved records: numbers, floats, vertices and 0-terminated
// strings. Readers throw ZelError on a truncated stream; counts are checked against the bytes left.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "core/Vertex3.h"
#include "core/ZelError.h"

namespace binio {

template <class T>
inline void WriteRaw(std::ostream& out, T value) {
    static_assert(std::endian::native == std::endian::little, "little-endian host expected");
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.write(bytes, sizeof(T));
}

inline void WriteU8(std::ostream& out, uint8_t v) {
    WriteRaw(out, v);
}
inline void WriteI32(std::ostream& out, int32_t v) {
    WriteRaw(out, v);
}
inline void WriteU32(std::ostream& out, uint32_t v) {
    WriteRaw(out, v);
}
inline void WriteF32(std::ostream& out, float v) {
    WriteRaw(out, v);
}
inline void WriteVertex(std::ostream& out, const Vertex3& v) {
    WriteF32(out, v.x);
    WriteF32(out, v.y);
    WriteF32(out, v.z);
}
inline void WriteString(std::ostream& out, const std::string& s) {
    out.write(s.c_str(), static_cast<std::streamsize>(s.size() + 1));
}

template <class T>
inline T ReadRaw(std::istream& in, const char* what) {
    char bytes[sizeof(T)];
    if (!in.read(bytes, sizeof(T))) {
        throw ZelError(std::string("Truncated AI record: missing ") + what);
    }
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

inline uint8_t ReadU8(std::istream& in, const char* what) {
    return ReadRaw<uint8_t>(in, what);
}
inline int32_t ReadI32(std::istream& in, const char* what) {
    return ReadRaw<int32_t>(in, what);
}
inline uint32_t ReadU32(std::istream& in, const char* what) {
    return ReadRaw<uint32_t>(in, what);
}
inline float ReadF32(std::istream& in, const char* what) {
    return ReadRaw<float>(in, what);
}

inline Vertex3 ReadVertex(std::istream& in, const char* what) {
    const float x = ReadF32(in, what);
    const float y = ReadF32(in, what);
    const float z = ReadF32(in, what);
    return {x, y, z};
}

// Characters up to the 0 byte or the end of the stream.
inline std::string ReadString(std::istream& in) {
    std::string s;
    char c;
    while (in.get(c) && c != '\0') {
        s.push_back(c);
    }
    if (in.eof()) {
        in.clear(std::ios::eofbit);
    }
    return s;
}

// Bytes left in a seekable stream; -1 when the stream cannot tell.
inline std::streamoff Remaining(std::istream& in) {
    if (!in.good()) {
        return 0;
    }
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1)) {
        return -1;
    }
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end - here;
}

// Largest count accepted from a stream that cannot tell how many bytes it holds.
inline constexpr int32_t kMaxUncheckedCount = 1 << 16;

// Checks a count read from the stream: not negative, and count x the smallest element size fits
// in what remains (or, when the stream cannot tell, no more than kMaxUncheckedCount).
inline void CheckCount(std::istream& in, int32_t count, const char* what,
                       std::streamoff minElementBytes) {
    if (count < 0) {
        throw ZelError(std::string("Bad count ") + std::to_string(count) + " of " + what);
    }
    const std::streamoff left = Remaining(in);
    if (left < 0 ? count > kMaxUncheckedCount
                 : static_cast<std::streamoff>(count) * minElementBytes > left) {
        throw ZelError(std::string("Count ") + std::to_string(count) + " of " + what +
                       " exceeds what the stream holds");
    }
}

inline int32_t ReadCount(std::istream& in, const char* what, std::streamoff minElementBytes) {
    const int32_t count = ReadI32(in, what);
    CheckCount(in, count, what, minElementBytes);
    return count;
}

// Reads a count and that many records of the type, each through its Load, and hands each to keep
// (as a std::unique_ptr<Record>&). minRecordBytes is the smallest form of one record.
template <class Record, class Keep>
void ReadRecords(std::istream& in, const char* what, std::streamoff minRecordBytes, Keep keep) {
    const int32_t count = ReadCount(in, what, minRecordBytes);
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        record->Load(in);
        keep(record);
    }
}

}  // namespace binio
