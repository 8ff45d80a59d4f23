/*
 * Checks a 64-bit ELF shared library from its headers alone, without loading it. The function that
 * takes a path first asks InputFile about the file, then hands a stream and the file's size to the
 * one that takes a stream, which returns at the first problem it meets. The table offset read from
 * the file is compared with the size before it is used to seek, so a cut or garbled header gives a
 * message.
 */
#include "platform/ElfImage.h"

#include <elf.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/InputFile.h"

namespace platform {
namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "the machine of this build's shared libraries is not named here"
#endif

template <typename T>
bool ReadAt(std::istream& in, std::uint64_t offset, T& out) {
    // seekg does nothing on a stream whose last read failed, so the state is cleared before each
    // seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(&out), sizeof out);  // NOLINT: a plain record of the file
    return static_cast<bool>(in);
}

// Whether [offset, offset + count * entry) lies within the file, without overflow.
bool Fits(std::uint64_t offset, std::uint64_t count, std::uint64_t entry, std::uint64_t size) {
    if (offset > size)
        return false;
    // Dividing the room left avoids count * entry, which could wrap. With size 1000, offset 64 and
    // entry 56 the room is 936, so 16 entries fit and 17 do not.
    return entry == 0 || count <= (size - offset) / entry;
}

}  // namespace

std::string ElfImageProblem(std::istream& in, std::uint64_t size) {
    Elf64_Ehdr header{};
    if (size < sizeof header || !ReadAt(in, 0, header))
        return "too short for an ELF header";
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3)
        return "not an ELF file";
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_machine != kMachine)
        return "an ELF file for another machine";
    if (header.e_type != ET_DYN)
        return "not a shared library";
    // The loop below steps by sizeof(Elf64_Phdr), so a file that declares another entry size is
    // refused.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
        !Fits(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), size))
        return "its program headers lie beyond its end (the file is cut short)";
    for (Elf64_Half k = 0; k < header.e_phnum; ++k) {
        Elf64_Phdr segment{};
        if (!ReadAt(in, header.e_phoff + std::uint64_t{k} * sizeof segment, segment))
            return "its program headers can't be read";
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        // p_filesz counts bytes held in the file; p_memsz may be larger, for zero-filled data, and
        // is not compared.
        if (!Fits(segment.p_offset, segment.p_filesz, 1, size))
            return "a segment lies beyond its end (the file is cut short)";
    }
    // A library can do without section headers, so a count of zero skips this check.
    if (header.e_shnum != 0 && (header.e_shentsize != sizeof(Elf64_Shdr) ||
                                !Fits(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), size)))
        return "its section headers lie beyond its end (the file is cut short)";
    return "";
}

std::string ElfFileProblem(const std::string& path) {
    // Mapped, not read: no bound on its size.
    const std::string problem = InputFile::Problem(path, UINTMAX_MAX);
    if (!problem.empty())
        return problem;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return "";  // missing or unreadable: the loader says which
    return ElfImageProblem(in, size);
}

}  // namespace platform
