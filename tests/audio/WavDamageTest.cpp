// Damaged and empty WAV files: a chunk that claims more bytes than the file holds is read as the
// truncated file it is, without reserving memory for the bytes it only claims; an empty data
// chunk is a sound of no length.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/PcmBuffer.h"
#include "platform/audio/WavEncoder.h"
#include "tests/support/ScopedTempDir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_TEST_MALLOC_HOOKS 1
#endif
#endif

#ifdef ZEL_TEST_MALLOC_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<std::size_t> largestAllocation{0};

#ifdef ZEL_TEST_MALLOC_HOOKS
void OnMalloc(const volatile void*, std::size_t size) {
    std::size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}
const bool hooked = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
#endif

// A short mono sound whose data chunk claims about 4 GB; the smallest input the fuzzer found.
std::vector<uint8_t> OverlongDataChunk() {
    std::vector<int16_t> samples(100, 700);
    auto image = platform::EncodeWav(samples.data(), samples.size(), 1, 22050);
    const std::size_t data = 36;  // "data" follows the 12-byte RIFF header and 24-byte "fmt "
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + data), 4), "data");
    for (std::size_t i = 0; i < 4; ++i) {
        image[data + 4 + i] = i == 0 ? 0x26 : 0xFF;
    }
    image.resize(image.size() - 40);  // and the file ends early too
    return image;
}

}  // namespace

TEST(WavDamageTest, ChunkLongerThanTheFileReadsWhatIsThere) {
    const auto image = OverlongDataChunk();
    // The same without its RIFF header, which SDL reads too.
    const std::vector<uint8_t> headless(image.begin() + 8, image.end());
    std::string error;
    for (const auto* bytes : {&image, &headless}) {
        largestAllocation = 0;
        auto pcm = platform::PcmBuffer::DecodeWav(bytes->data(), bytes->size(), error);
        EXPECT_LT(largestAllocation.load(), std::size_t{1} << 24);
        if (pcm != nullptr) {
            EXPECT_LE(pcm->FrameCount(), 100u * 2 + 2);  // 22050 Hz mono at the mix rate
        } else {
            EXPECT_FALSE(error.empty());
        }
    }

    const testsupport::ScopedTempDir dir("wav-damage");
    const auto path = dir / "damaged.wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    largestAllocation = 0;
    auto pcm = platform::PcmBuffer::LoadWav(path.string(), error);
    std::filesystem::remove(path);
    EXPECT_LT(largestAllocation.load(), std::size_t{1} << 24);
    if (pcm != nullptr) {
        EXPECT_LE(pcm->FrameCount(), 100u * 2 + 2);
    }
}

TEST(WavDamageTest, EmptyDataChunkIsASoundOfNoLength) {
    const int16_t none[1] = {0};
    const auto image = platform::EncodeWav(none, 0, 1, 22050);
    std::string error;
    const auto pcm = platform::PcmBuffer::DecodeWav(image.data(), image.size(), error);
    ASSERT_NE(pcm, nullptr) << error;
    EXPECT_EQ(pcm->FrameCount(), 0u);
    EXPECT_EQ(pcm->LengthMs(), 0u);
}
