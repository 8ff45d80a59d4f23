/*
 * Checks that AtomicFile::Write either replaces a file whole or leaves the old one as it was, and
 * that a write can be confined to the working directory. The tests run in a new folder tree whose
 * "run" part is the working directory, so relative names such as "sub/x" land there while
 * "outside" lies beside it. They put files down with plain streams, write through AtomicFile, then
 * read the contents back and count folder entries to notice leftovers. Failures are compared by
 * their full message text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/AtomicFile.h"
#include "core/ZelError.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"

namespace fs = std::filesystem;

namespace {

// A fresh run folder per test, made the working directory, with a folder outside it.
class AtomicWrites : public ::testing::Test {
protected:
    // The folders must exist before inRun_ is set, since it makes run the working directory. At
    // the start sub is the one entry of run, and it counts in Entries(".").
    void SetUp() override {
        fs::create_directories(root_ / "run" / "sub");
        fs::create_directories(root_ / "outside");
        inRun_.emplace(root_ / "run");
    }

    static void Put(const fs::path& path, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next step looks at it.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The entries of a folder: a write leaves nothing of its own beside the final name.
    static int Entries(const fs::path& folder) {
        // Counts direct children, folders included, without going into them. The {} is a
        // default-constructed iterator, which marks the end.
        return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
    }
    // Gives the message of the ZelError, or an empty string when the write went through, in which
    // case the file now holds "new". Other exception types are not caught and fail the test.
    static std::string ErrorOf(const std::string& path, AtomicFile::Where where) {
        try {
            AtomicFile::Write(path, "new", where);
        } catch (const ZelError& error) {
            return error.what();
        }
        return "";
    }

    // The order matters: root_ is initialised from temp_, and members are destroyed in reverse, so
    // inRun_ goes before the folder it refers to.
    const testsupport::ScopedTempDir temp_{"atomic"};
    const fs::path root_ = temp_.Path();
    std::optional<testsupport::InFolder> inRun_;
};

}  // namespace

TEST_F(AtomicWrites, ReplacesTheFileWholeAndLeavesNothingBeside) {
    // The old text is longer on purpose: writing over it without cutting the file would leave its
    // tail behind "new".
    Put("level.NDS", "old contents, longer than the new");
    AtomicFile::Write("level.NDS", "new");
    EXPECT_EQ(Read("level.NDS"), "new");
    AtomicFile::Write("sub/fresh.rrf", std::string(100000, 'x'),
                      AtomicFile::Where::InsideWorkingDirectory);
    EXPECT_EQ(Read("sub/fresh.rrf").size(), 100000u);
    // level.NDS and sub make 2; a temporary file left behind would make 3.
    EXPECT_EQ(Entries("."), 2);
    EXPECT_EQ(Entries("sub"), 1);
}

TEST_F(AtomicWrites, AFullDiskKeepsTheOldFileAndNamesFileAndCause) {
    Put("level.NDS", "shipped nodes");
    std::string message;
    {
        // The size limit plays the full disk, as 5000 bytes can't fit under 1000. It is scoped to
        // this one write, and message lives outside the block to be checked afterwards.
        testsupport::FileSizeLimit limit(1000);
        try {
            AtomicFile::Write("level.NDS", std::string(5000, 'n'));
        } catch (const ZelError& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Can't write file: level.NDS (File too large)");
    EXPECT_EQ(Read("level.NDS"), "shipped nodes");
    // Still the old file and sub, so nothing of the broken write remains.
    EXPECT_EQ(Entries("."), 2);
    // A missing folder: the file is named, nothing is made.
    EXPECT_EQ(ErrorOf("nope/x.tga", AtomicFile::Where::Anywhere),
              "Can't open file for output: nope/x.tga (No such file or directory)");
}

TEST_F(AtomicWrites, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    Put(root_ / "outside" / "victim", "keep me");
    // The name is inside the run folder but points out of it. Writing through the link would put
    // "recording" into victim, so the write has to replace the name itself.
    fs::create_symlink(root_ / "outside" / "victim", "record.rrf");
    AtomicFile::Write("record.rrf", "recording", AtomicFile::Where::InsideWorkingDirectory);
    EXPECT_EQ(Read(root_ / "outside" / "victim"), "keep me");
    EXPECT_FALSE(fs::is_symlink("record.rrf"));
    EXPECT_EQ(Read("record.rrf"), "recording");
}

TEST_F(AtomicWrites, InsideTheRunFolderOnlyWhenAsked) {
    // Two folder links with opposite effects: sub/out looks inside but leads out, and in leads
    // back to sub. The expected answers follow where a path really ends, not how it is spelled.
    fs::create_directory_symlink(root_ / "outside", "sub/out");
    fs::create_directory_symlink(root_ / "run" / "sub", "in");
    const std::string inside = (root_ / "run" / "sub" / "x").string();
    const std::string outside = (root_ / "outside" / "x").string();
    struct Case {
        std::string path;
        bool inside;
    };
    // "sub/../../x" goes down one level and up two, so it ends above run. A path is also refused
    // when its folder does not exist ("missing/x") or when it ends in ".." ("sub/..").
    const Case cases[] = {
        {"x", true},          {"sub/x", true},      {"./sub/../x", true},   {inside, true},
        {"in/x", true},       {"../x", false},      {"sub/../../x", false}, {outside, false},
        {"sub/out/x", false}, {"missing/x", false}, {"sub/..", false},      {"/x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AtomicFile::InsideWorkingDirectory(c.path), c.inside) << c.path;
    }
    EXPECT_EQ(ErrorOf("sub/out/x", AtomicFile::Where::InsideWorkingDirectory),
              "Can't open file for output: sub/out/x (outside the run folder)");
    EXPECT_FALSE(fs::exists(root_ / "outside" / "x"));
    // Anywhere lifts the confinement, so the same kind of path that was refused above is written,
    // one level up in root_.
    EXPECT_EQ(ErrorOf("../x", AtomicFile::Where::Anywhere), "");
    EXPECT_EQ(Read(root_ / "x"), "new");
}
