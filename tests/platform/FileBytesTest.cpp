// A data file read whole: looked up as a data file name, and refused as InputFile refuses it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/InputFile.h"
#include "core/ZelError.h"
#include "platform/FileBytes.h"
#include "tests/support/ScopedTempDir.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(FileBytes, ReadsTheFileOfADataFileNameWholeOrRefusesItAsInputFileDoes) {
    const testsupport::ScopedTempDir temp("file-bytes");
    const fs::path root = temp.Path();
    fs::create_directories(root / "Data" / "Sub");
    Write(root / "Data/Sub/Level.LEV", "level");
    Write(root / "Data/Empty.bin", "");
    // A FIFO would block the reader until a writer came, a device or a folder never ends well.
    ASSERT_EQ(mkfifo((root / "Data/AI.rsp").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "Data/AI.ini");
    // Sparse: past the bound of a text file, without taking the disk.
    Write(root / "Data/Big.ini", "");
    fs::resize_file(root / "Data/Big.ini", InputFile::kMaxTextBytes + 1);
    const std::string big = std::to_string(InputFile::kMaxTextBytes + 1) +
                            " bytes, more than the " + std::to_string(InputFile::kMaxTextBytes) +
                            " such a file may have";
    const struct {
        std::string name;
        std::string text;     // the bytes read
        std::string problem;  // the error's text after the name, when it is refused
    } cases[] = {
        {"DATA\\sub\\LeVeL.lEv", "level", ""},
        {"Data/Sub/Level.LEV", "level", ""},
        {"data\\empty.BIN", "", ""},
        {"data\\missing.zel", "", "-"},
        {"data\\ai.rsp", "", " (not a regular file)"},
        {"Data/AI.ini", "", " (not a regular file)"},
        {"data\\sub", "", " (not a regular file)"},
        {"data\\big.ini", "", " (" + big + ")"},
    };
    for (const auto& c : cases) {
        const std::string name = root.string() + "\\" + c.name;
        try {
            const platform::FileBytes file(name, InputFile::kMaxTextBytes);
            EXPECT_EQ(c.problem, "") << "read " << c.name;
            EXPECT_EQ(std::string(file.Text()), c.text) << c.name;
        } catch (const ZelError& e) {
            const std::string problem = c.problem == "-" ? "" : c.problem;
            EXPECT_EQ(e.what(), "Can't open file for input: " + name + problem);
        }
    }
    // A binary data file has a larger bound.
    EXPECT_EQ(platform::FileBytes(root.string() + "\\data\\big.ini").Bytes().size(),
              InputFile::kMaxTextBytes + 1);
}
