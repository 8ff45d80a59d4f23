/*
 * Checks the launcher's ini handling at three levels: searches over a list of lines, reading and
 * writing one key of a file, and the line store that keeps each line's own ending. A key counts
 * only between its section header and the next one. A write changes that single line and leaves
 * the other bytes alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ZelError.h"
#include "launcher/core/IniHelpers.h"
#include "launcher/core/LineFile.h"
#include "tests/launcher/LauncherFolder.h"

namespace {

using IniHelpers::Lines;

TEST(IniHelpersTest, LineSearchesMatchPrefixesWithExactCase) {
    const Lines lines = {"[Graphics]", "Fog=t", "fog=f", "FogClose=1"};
    // Indexes start at 0 and the first match wins, so FogClose is found only when the search
    // starts at 2. Empty search text gives -1, although it is a prefix of any line.
    EXPECT_EQ(IniHelpers::FindLineStarting("Fog", lines), 1);
    EXPECT_EQ(IniHelpers::FindLineStarting("fog", lines), 2);
    EXPECT_EQ(IniHelpers::FindLineStarting("", lines), -1);
    EXPECT_EQ(IniHelpers::FindLineStartingFrom(2, "Fog", lines), 3);
    // Cuts at the first delimiter, so a value may contain further ones. The blank after it is
    // kept.
    EXPECT_EQ(IniHelpers::TextAfterDelimiter("Key = a=b", "="), " a=b");
    EXPECT_EQ(IniHelpers::TextAfterDelimiter("no delimiter", "="), "");
}

TEST(IniHelpersTest, SectionLinesAreFoundInAnyCaseAndWithBlanks) {
    const Lines lines = {"[Other]", "Room=x", "  [levelview]  ", "Room=y"};
    EXPECT_EQ(IniHelpers::FindSectionLine("[LevelView]", 0, lines), 2);
    EXPECT_EQ(IniHelpers::FindSectionLine("[LevelView]", 3, lines), -1);
}

// Whole keys only, and only inside their own section.
TEST(IniHelpersTest, KeyLinesMatchWholeKeysUpToTheNextSection) {
    const Lines lines = {"[StartText]", "TextFile=a.txt", " text = old", "[Next]", "Text=later"};
    // The search starts on the line after the header. TextFile begins with the key but is not the
    // whole key, while " text = old" matches despite its blank and lower case.
    EXPECT_EQ(IniHelpers::FindKeyLine("Text", 1, lines), 2);
    EXPECT_EQ(IniHelpers::FindKeyLine("Te", 1, lines), -1);
    const Lines missing = {"[StartText]", "Other=1", "[Next]", "Text=later"};
    EXPECT_EQ(IniHelpers::FindKeyLine("Text", 1, missing), -1);
}

class IniFileTest : public ::testing::Test {
protected:
    LauncherFolder folder;
    std::string File() const { return folder.PathOf("test.ini"); }
};

TEST_F(IniFileTest, ReadFindsTheWholeKeyOfItsOwnSection) {
    folder.Write("test.ini",
                 "[Sounds]\r\nFog=wrong\r\n[Graphics]\r\nFogClose=1\r\nFogDistance=2\r\n"
                 "Fog = t \r\n[Later]\r\nMissing=9\r\n");
    EXPECT_EQ(IniHelpers::ReadIniValue(File(), "Fog", "[Graphics]"), "t");
    EXPECT_EQ(IniHelpers::ReadIniValue(File(), "Missing", "[Graphics]"), "");
    EXPECT_EQ(IniHelpers::ReadIniValue(File(), "Missing", "[Nowhere]"), "");
    // For reading, an empty section name searches the whole file; the write test below shows that
    // a write with one changes nothing.
    EXPECT_EQ(IniHelpers::ReadIniValue(File(), "Missing", ""), "9");
    // Reading needs the key in its exact case, unlike FindKeyLine above.
    EXPECT_EQ(IniHelpers::ReadIniValue(File(), "fog", "[Graphics]"), "");
}

TEST_F(IniFileTest, WriteReplacesOnlyTheWholeKeyOfItsSectionAndKeepsLineEnds) {
    const std::string before =
        "[Sounds]\r\nFog=f\r\n[Graphics]\r\nFogClose=1\r\nFog = t\r\n[Later]\r\nShadows=1";
    folder.Write("test.ini", before);
    IniHelpers::WriteIniValue(File(), "[Graphics]", "Fog", "f");
    // The blanks around the equals sign go when the line is rewritten, and the last line still has
    // no line end.
    EXPECT_EQ(folder.Read("test.ini"),
              "[Sounds]\r\nFog=f\r\n[Graphics]\r\nFogClose=1\r\nFog=f\r\n[Later]\r\nShadows=1");
    // A key missing from its section writes nothing into a later one; no section, no write.
    const std::string after = folder.Read("test.ini");
    IniHelpers::WriteIniValue(File(), "[Graphics]", "Shadows", "0");
    IniHelpers::WriteIniValue(File(), "[Nowhere]", "Fog", "t");
    IniHelpers::WriteIniValue(File(), "", "Fog", "t");
    EXPECT_EQ(folder.Read("test.ini"), after);
}

TEST(LineFileTest, EveryLineKeepsItsOwnEnd) {
    // Covers mixed ends, a lone carriage return and a missing last line end: parsing and joining
    // must give back the same bytes.
    for (const char* text : {"", "a", "a\r\nb\n", "a\nb\r\nc", "\r", "a\r\r\n\n", "[x]\r\n"}) {
        EXPECT_EQ(LineFile::Parse(text).Text(), text);
    }
    LineFile file = LineFile::Parse("[A]\nKey=1\r\nOther=2");
    EXPECT_EQ(file.lines, (Lines{"[A]", "Key=1", "Other=2"}));
    // Only the text is replaced; the line keeps its \r\n because ends are held apart from the
    // lines.
    file.lines[1] = "Key=3";
    EXPECT_EQ(file.Text(), "[A]\nKey=3\r\nOther=2");
}

TEST_F(IniFileTest, WriteRewritesTheLinkedFileInPlace) {
    folder.Write("Preferences.ini", "[Graphics]\nFog=t\n");
    std::filesystem::create_symlink("Preferences.ini", folder.PathOf("Preferencez.ini"));
    // The name differs from the link in case and must still be found. Renaming a new file over the
    // link would turn it into a plain file and leave Preferences.ini with its old text.
    IniHelpers::WriteIniValue(folder.PathOf("preferencez.INI"), "[Graphics]", "Fog", "f");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("Preferencez.ini")));
    EXPECT_EQ(folder.Read("Preferences.ini"), "[Graphics]\nFog=f\n");
}

TEST_F(IniFileTest, MissingFileIsNamedInTheError) {
    // Caught by hand because the message is compared as well; FAIL covers the case that nothing is
    // thrown.
    try {
        IniHelpers::WriteIniValue(folder.PathOf("absent.ini"), "[A]", "B", "C");
        FAIL() << "no error";
    } catch (const ZelError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + folder.PathOf("absent.ini"));
    }
    EXPECT_THROW(IniHelpers::ReadIniValue(folder.PathOf("absent.ini"), "B", "[A]"), ZelError);
}

}  // namespace
