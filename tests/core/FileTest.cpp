/*
 * Checks how data files are found, opened, read and written. DataFileName maps a name with
 * backslashes and differing letter case to the spelling on disk, and InputFile and OutputFile
 * accept such names directly. The tests mostly build their names with Windows(), below a fresh
 * folder that holds Data/Sub/Level.LEV. Failed opens throw ZelError with the name as the caller
 * gave it, while failed reads throw the stream's own std::ios_base::failure. Output is written
 * first and then finished with Commit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/DataFileName.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/ZelError.h"
#include "tests/support/ScopedTempDir.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Data" / "Sub");
        Write(root_ / "Data" / "Sub" / "Level.LEV", "level");
    }

    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The name as a data file would write it: backslashes and other letter case.
    std::string Windows(const std::string& relative) const {
        // Just the joint after root_ is a backslash here; relative is passed on as it is, so
        // callers choose the separators in the rest.
        std::string name = root_.string() + "\\" + relative;
        return name;
    }

    const testsupport::ScopedTempDir temp_{"files"};
    const fs::path root_ = temp_.Path();
};

}  // namespace

TEST_F(DataFiles, InputNamesMatchWithoutCaseAndWithBackslashes) {
    const std::string expected = (root_ / "Data/Sub/Level.LEV").string();
    EXPECT_EQ(DataFileName::ForInput(Windows("data\\SUB\\level.lev")), expected);
    EXPECT_EQ(DataFileName::ForInput(Windows("Data/Sub/Level.LEV")), expected);
    // Each part gets its real spelling, but "." and ".." stay in the result instead of being
    // folded away. In the next case even "data" keeps its lower case, because the name as a whole
    // matches nothing.
    EXPECT_EQ(DataFileName::ForInput(Windows("data\\.\\sub\\..\\Sub\\LEVEL.lev")),
              (root_ / "Data/./Sub/../Sub/Level.LEV").string());
    // Nothing matches: the name comes back with '/' separators.
    EXPECT_EQ(DataFileName::ForInput(Windows("data\\nope\\level.lev")),
              root_.string() + "/data/nope/level.lev");
    EXPECT_EQ(DataFileName::ForInput(""), "");

    // InputFile does the same lookup itself, so callers need not map the name first.
    InputFile in(Windows("DATA\\sub\\LeVeL.lEv"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "level");
}

TEST_F(DataFiles, SeveralCaseMatchesPickTheSmallestName) {
    Write(root_ / "Data" / "b.txt", "lower");
    Write(root_ / "Data" / "B.TXT", "upper");
    // No file is spelled b.Txt, so the smallest name in byte order wins: 'B' is 0x42 and 'b' is
    // 0x62. The next line shows that an exact spelling goes before a smaller one. Both files can
    // exist side by side only on a file system that tells letter case apart.
    EXPECT_EQ(DataFileName::ForInput(Windows("data\\b.Txt")), (root_ / "Data/B.TXT").string());
    EXPECT_EQ(DataFileName::ForInput(Windows("data\\b.txt")), (root_ / "Data/b.txt").string());
}

TEST_F(DataFiles, OutputKeepsANewNameAndReplacesAnExistingOne) {
    // The folders exist and get their real spelling; the last part is new and keeps the caller's,
    // New.txt.
    EXPECT_EQ(DataFileName::ForOutput(Windows("DATA\\sub\\New.txt")),
              (root_ / "Data/Sub/New.txt").string());
    {
        OutputFile out(Windows("data\\SUB\\New.txt"), std::ios::binary);
        out << "new";
        // Commit comes after the last write, and the block ends before the file is read back, so
        // the check sees a finished and closed file.
        out.Commit();
    }
    EXPECT_EQ(Read(root_ / "Data/Sub/New.txt"), "new");
    {
        // The name matches Level.LEV, so that file is replaced under its own spelling. A second
        // file differing just in case would make later lookups choose between the two.
        OutputFile out(Windows("data\\sub\\level.lev"), std::ios::binary);
        out << "rewritten";
        out.Commit();
    }
    EXPECT_EQ(Read(root_ / "Data/Sub/Level.LEV"), "rewritten");
    EXPECT_FALSE(fs::exists(root_ / "Data/Sub/level.lev"));
}

TEST_F(DataFiles, OpenFailuresThrowZelErrorNamingTheFile) {
    // Messages quote the name exactly as passed in, backslashes included, not the path it was
    // mapped to. For input a folder is refused with a reason in brackets; for output the message
    // ends with the name.
    const struct {
        bool output;
        std::string name;
        std::string text;
    } cases[] = {
        {false, "x.zel", "Can't open file for input: x.zel"},
        {false, Windows("Data"),
         "Can't open file for input: " + Windows("Data") + " (not a regular file)"},
        {true, Windows("nodir\\out.rrf"),
         "Can't open file for output: " + Windows("nodir\\out.rrf")},
        {true, Windows("data"), "Can't open file for output: " + Windows("data")},
    };
    for (const auto& c : cases) {
        // The constructor does the opening, so building the object is the whole test. ADD_FAILURE
        // is reached when nothing was thrown.
        try {
            if (c.output) {
                OutputFile file(c.name, std::ios::binary);
            } else {
                InputFile file(c.name, std::ios::binary);
            }
            ADD_FAILURE() << "no throw for " << c.name;
        } catch (const ZelError& e) {
            EXPECT_EQ(e.what(), c.text);
        }
    }
}

TEST_F(DataFiles, FailedReadsThrowTheStreamFailure) {
    InputFile in((root_ / "Data/Sub/Level.LEV").string(), std::ios::binary);
    char buffer[16];
    // Reading exactly the five bytes there are is no error, even though the file ends there. One
    // byte more throws.
    in.read(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "level");
    EXPECT_THROW(in.read(buffer, 1), std::ios_base::failure);
}

TEST_F(DataFiles, AnEmptyFileOpensAtItsStartWithNothingToRead) {
    Write(root_ / "Data/empty.bin", "");
    InputFile in(Windows("data\\EMPTY.bin"), std::ios::binary);
    // Emptiness is not an error on opening: the stream is good and stands at 0, and it takes a
    // read to make it throw.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.tellg(), std::streampos(0));
    char c = 0;
    EXPECT_THROW(in.read(&c, 1), std::ios_base::failure);
}

TEST_F(DataFiles, OnlyRegularFilesWithinTheirBoundOpen) {
    // A FIFO would block the reader until a writer came, a device or a folder never ends well.
    ASSERT_EQ(mkfifo((root_ / "Data/AI.rsp").c_str(), 0600), 0);
    // /dev/zero delivers bytes without end, so a reader that goes on until the end of the file
    // would never finish.
    fs::create_symlink("/dev/zero", root_ / "Data/AI.ini");
    fs::create_symlink(root_ / "Data/Sub", root_ / "Data/Objects.ini");
    // Sparse: past the bound of a text file, without taking the disk.
    fs::resize_file((Write(root_ / "Data/Big.ini", ""), root_ / "Data/Big.ini"),
                    InputFile::kMaxTextBytes + 1);
    Write(root_ / "Data/Small.ini", "[A]\nB=1\n");
    // The file is a single byte over the bound, and the message gives both the size and the bound.
    const std::string big = std::to_string(InputFile::kMaxTextBytes + 1) +
                            " bytes, more than the " + std::to_string(InputFile::kMaxTextBytes) +
                            " such a file may have";
    const struct {
        std::string name;
        std::string problem;  // empty: opens
    } cases[] = {
        {"data\\ai.rsp", "not a regular file"},
        {"Data/AI.ini", "not a regular file"},
        {"data\\objects.INI", "not a regular file"},
        {"data\\big.ini", big},
        {"data\\small.ini", ""},
    };
    for (const auto& c : cases) {
        const std::string name = Windows(c.name);
        try {
            // The bound is passed in by the caller. The constructor must throw for each entry with
            // a problem, so the check on the next line holds just for small.ini, whose problem is
            // empty.
            InputFile file(name, std::ios::binary, InputFile::kMaxTextBytes);
            EXPECT_EQ(c.problem, "") << "opened " << c.name;
        } catch (const ZelError& e) {
            EXPECT_EQ(e.what(), "Can't open file for input: " + name + " (" + c.problem + ")");
        }
    }
    // A binary data file has a larger bound.
    InputFile big_binary(Windows("data\\big.ini"));
    // A missing file is no problem in this sense. The open itself fails later, which is why the
    // message for x.zel above has no reason in brackets.
    EXPECT_EQ(InputFile::Problem((root_ / "Data/Missing").string()), "");
}
