/*
 * Checks which value a preference takes: one set of defaults applies when no file can be read,
 * another when a file was read but lacks the key, and a key in the file overrides both. Values are
 * read by index as flags, integers or doubles, while some texts and the navigation settings have
 * members of their own. The time scale is held at zero or above, however it is set.
 */
#include "render/Preferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/ScopedTempDir.h"

namespace {

std::string WriteTempFile(const std::string& name, const std::string& text) {
    // Static, so that all calls share one directory and the returned path stays valid after the
    // function returns.
    static const testsupport::ScopedTempDir dir("prefs");  // removed when the program ends
    const auto path = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is used.
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace

TEST(Preferences, MissingFileGivesTheMissingColumn) {
    Preferences prefs;
    // Load reports failure but still leaves a complete set of values behind.
    EXPECT_FALSE(prefs.Load("/nonexistent/Preferences.ini"));
    EXPECT_EQ(prefs.dll, "Tacmind.dll");
    EXPECT_EQ(prefs.Double(kPrefTimeScale), 0.0) << "the game clock stands still";
    EXPECT_EQ(prefs.Int(kPrefMaxSounds), 0);
    EXPECT_EQ(prefs.Double(kPrefFocal), 0.0);
    EXPECT_EQ(prefs.Double(kPrefNear), 0.0);
    EXPECT_EQ(prefs.Double(kPrefFar), 0.0);
    EXPECT_EQ(prefs.Double(kPrefAspect), 1.0);
    EXPECT_EQ(prefs.Int(kPrefRoomDepth), 1);
    EXPECT_EQ(prefs.Int(kPrefBBoxCutoff), 8);
    for (int off : {kPrefDisplay2D, kPrefDisplayTalk, kPrefForce640, kPrefMouseClip}) {
        EXPECT_FALSE(prefs.Flag(off)) << off;
    }
    for (int on : {kPrefViewAlways, kPrefCulling, kPrefShadows})
        EXPECT_TRUE(prefs.Flag(on)) << on;
}

TEST(Preferences, AnyFileGivesTheFileColumnForAbsentKeys) {
    Preferences prefs;
    // One unrelated key is enough: what matters is that a file was read, not what it holds.
    ASSERT_TRUE(prefs.Load(WriteTempFile("only_dll.ini", "[AI]\nDLL=Other.dll\n")));
    EXPECT_EQ(prefs.dll, "Other.dll");
    EXPECT_EQ(prefs.Double(kPrefTimeScale), 1.0);
    EXPECT_EQ(prefs.Double(kPrefFocal), 26.25);
    EXPECT_EQ(prefs.Double(kPrefNear), 1.5);
    EXPECT_EQ(prefs.Double(kPrefFar), 40000.0);
    EXPECT_EQ(prefs.Double(kPrefDrag), 0.004);
    EXPECT_EQ(prefs.Int(kPrefMaxSounds), 16);
    EXPECT_EQ(prefs.Int(kPrefMessageTime), 10000);
    EXPECT_EQ(prefs.Int(kPrefTalkSpeed), 100);
    EXPECT_TRUE(prefs.Flag(kPrefDisplay2D));
    EXPECT_TRUE(prefs.Flag(kPrefForce640));
    EXPECT_TRUE(prefs.Flag(kPrefMouseClip));
    EXPECT_FALSE(prefs.Flag(kPrefShadows)) << "Shadows is on only without a file";
    EXPECT_TRUE(prefs.Flag(kPrefCulling));
}

TEST(Preferences, SingleKeysOfEachKind) {
    Preferences prefs;
    ASSERT_TRUE(prefs.Load(WriteTempFile("keys.ini",
                                         "[Graphics]\nFog=1\nDisplay2D=no\nFocal=30\n"
                                         "MessageTime=2500\n[Physics]\nTimeScale=-3\n"
                                         "[Misc]\nGameListHUD=menu.hud\n[Nodes]\nFloorAngle=60\n"
                                         "NodeSpacing=25\nHexNodeGrid=1\n")));
    EXPECT_TRUE(prefs.Flag(kPrefFog));
    EXPECT_FALSE(prefs.Flag(kPrefDisplay2D));
    EXPECT_EQ(prefs.Double(kPrefFocal), 30.0);
    EXPECT_EQ(prefs.Int(kPrefMessageTime), 2500);
    // The file says -3, which is raised to 0.
    EXPECT_EQ(prefs.Double(kPrefTimeScale), 0.0) << "the clock never runs backwards";
    EXPECT_EQ(prefs.gameListHud, "menu.hud");
    const NavParameters& nav = prefs.Nav();
    // FloorAngle is in degrees and kept as its cosine and sine: cos 60 = 0.5, sin 60 = 0.866.
    EXPECT_NEAR(nav.floorCos, 0.5f, 1e-6);
    EXPECT_NEAR(nav.floorSin, 0.8660254f, 1e-6);
    EXPECT_EQ(nav.spacing, 25.0f);
    EXPECT_TRUE(nav.hexGrid);
}

TEST(Preferences, IndicesOutsideTheTablesAreIgnored) {
    Preferences prefs;
    // Writes to these indices are dropped, and reading them back gives false or 0.0.
    prefs.SetFlag(0, true);
    prefs.SetFlag(38, true);
    prefs.SetDouble(15, 9.0);
    EXPECT_FALSE(prefs.Flag(0));
    EXPECT_FALSE(prefs.Flag(38));
    EXPECT_EQ(prefs.Double(15), 0.0);
    // The lower limit applies to the setter as well as to the file: -0.1 becomes 0.
    prefs.SetDouble(kPrefTimeScale, -0.1);
    EXPECT_EQ(prefs.Double(kPrefTimeScale), 0.0);
}
