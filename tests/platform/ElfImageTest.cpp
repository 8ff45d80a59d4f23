// A shared library is looked at before the loader maps it: a cut or foreign file is refused with
// the cause, and opening it fails as for a missing library instead of killing the process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/ElfImage.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// The bytes of a shared library of this machine: the one that holds dlopen.
std::string SomeLibrary() {
    Dl_info info{};
    // dladdr returns 0 when no loaded file holds the address. The empty string then fails the size
    // check of the first test.
    if (dladdr(reinterpret_cast<void*>(&dlopen), &info) == 0 || info.dli_fname == nullptr)
        return "";
    std::ifstream in(info.dli_fname, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ProblemOf(const std::string& bytes) {
    std::istringstream in(bytes);
    return platform::ElfImageProblem(in, bytes.size());
}

}  // namespace

TEST(ElfImage, CutAndForeignFilesAreRefusedWithTheCause) {
    const std::string library = SomeLibrary();
    // Keeps the byte edits below inside the string and makes the cut at 4096 a real cut.
    ASSERT_GT(library.size(), 4096u);
    std::string notElf = library;
    // Spoils the second byte of the magic number, the 'E' after 0x7f.
    notElf[1] = 'X';
    std::string executable = library;
    // Offset 16 holds the low byte of the file type; a shared library has 3 there.
    executable[16] = 2;  // ET_EXEC
    std::string foreign = library;
    foreign[18] = 40;  // EM_ARM
    std::string phOffsetBeyond = library;
    // The offset is eight bytes from 32 on, lowest first, so byte 39 is the highest and 0x40 there
    // adds 2^62.
    phOffsetBeyond[32 + 7] = 0x40;  // e_phoff far past the end
    // The cuts reach different checks: 40 bytes are fewer than the 64 of the header, a half or
    // 4096 bytes lose part of a segment, and one byte less touches only the section headers at the
    // very end.
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"whole", library, ""},
        {"empty", "", "too short for an ELF header"},
        {"cut inside the header", library.substr(0, 40), "too short for an ELF header"},
        {"cut in half", library.substr(0, library.size() / 2),
         "a segment lies beyond its end (the file is cut short)"},
        {"cut after the headers", library.substr(0, 4096),
         "a segment lies beyond its end (the file is cut short)"},
        {"one byte short", library.substr(0, library.size() - 1),
         "its section headers lie beyond its end (the file is cut short)"},
        {"not ELF", notElf, "not an ELF file"},
        {"text", std::string(100, 'x'), "not an ELF file"},
        {"an executable", executable, "not a shared library"},
        {"another machine", foreign, "an ELF file for another machine"},
        {"program headers beyond", phOffsetBeyond,
         "its program headers lie beyond its end (the file is cut short)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProblemOf(c.bytes), c.problem) << c.what;
}

TEST(ElfImage, OpeningACutLibraryOrAFifoFailsWithoutLoadingIt) {
    const testsupport::ScopedTempDir temp("elf");
    const std::filesystem::path folder = temp.Path();
    const std::string library = SomeLibrary();
    const std::string cut = (folder / "Cut.so").string();
    // The unnamed stream is closed at the end of the statement, so the whole cut file is on disk
    // before Open looks at it.
    std::ofstream(cut, std::ios::binary) << library.substr(0, library.size() / 3);
    const std::string fifo = (folder / "Fifo.so").string();
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here; the
    // refusal has to come without such a wait.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    platform::DynamicLibrary cutLibrary;
    EXPECT_FALSE(cutLibrary.Open(cut));
    EXPECT_EQ(cutLibrary.Error(), cut + ": a segment lies beyond its end (the file is cut short)");
    platform::DynamicLibrary fifoLibrary;
    EXPECT_FALSE(fifoLibrary.Open(fifo));
    EXPECT_EQ(fifoLibrary.Error(), fifo + ": not a regular file");
    platform::DynamicLibrary missing;
    EXPECT_FALSE(missing.Open((folder / "Missing.dll").string()));
    // The name was given with .dll, but the error speaks of the .so file that was looked for.
    EXPECT_NE(missing.Error().find("Missing.so"), std::string::npos) << missing.Error();
}
