/*
 * Checks how Preferences turns the keys of Preferencez.ini into a row of ticks and writes ticks
 * back. Loading gives no value without the file, while saving throws. A save edits the values of
 * keys already present and leaves other lines alone, also when the name is a link.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ZelError.h"
#include "launcher/core/Preferences.h"
#include "tests/launcher/LauncherFolder.h"

namespace {

// Mixes digits, letters in both cases and spaces around the equals sign. FogClose stands before
// Fog to catch a match by prefix, and Enable is left out.
const char* const kPreferences =
    "[Graphics]\r\nLinear=1\r\nMipMap=0\r\nShadows = 1\r\nFogClose=t\r\nNoLights=F\r\n"
    "Lightmaps=T\r\nFog = t\r\nDirect3D=f\r\nWidth=640\r\n[Sounds]\r\nVolume=100\r\n";

TEST(PreferencesTest, LoadTicksTheBoxesAsTheFileHoldsThem) {
    LauncherFolder folder;
    EXPECT_FALSE(Preferences::LoadPreferences(folder.Path()).has_value());
    folder.Write("Preferencez.ini", kPreferences);
    const auto ticks = Preferences::LoadPreferences(folder.Path());
    ASSERT_TRUE(ticks.has_value());
    // Linear, MipMap, Shadows, NoLights, Lightmaps, Fog, Direct3D, Enable (missing).
    EXPECT_EQ(*ticks, (Preferences::Ticks{true, false, true, false, true, true, false, false}));
}

TEST(PreferencesTest, SaveRewritesTheKeysPresentAndAddsNone) {
    LauncherFolder folder;
    folder.Write("Preferencez.ini", kPreferences);
    Preferences::SavePreferences(folder.Path(),
                                 {false, true, false, true, false, false, true, true});
    // Each value keeps its style: digits stay digits and letters become t or f. Shadows loses its
    // spaces, FogClose is untouched, and Enable, though ticked, is not added.
    EXPECT_EQ(folder.Read("Preferencez.ini"),
              "[Graphics]\r\nLinear=0\r\nMipMap=1\r\nShadows=0\r\nFogClose=t\r\nNoLights=t\r\n"
              "Lightmaps=f\r\nFog=f\r\nDirect3D=t\r\nWidth=640\r\n[Sounds]\r\nVolume=100\r\n");
}

TEST(PreferencesTest, SaveReachesTheGamePreferencesThroughTheLink) {
    LauncherFolder folder;
    folder.Write("Preferences.ini", kPreferences);
    std::filesystem::create_symlink("Preferences.ini", folder.PathOf("Preferencez.ini"));
    auto ticks = *Preferences::LoadPreferences(folder.Path());
    ticks[5] = false;  // Fog
    Preferences::SavePreferences(folder.Path(), ticks);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("Preferencez.ini")));
    const std::string saved = folder.Read("Preferences.ini");
    // The line breaks on both sides pin the whole line.
    EXPECT_NE(saved.find("\r\nFog=f\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nFogClose=t\r\n"), std::string::npos);
}

TEST(PreferencesTest, SaveWithoutTheFileNamesIt) {
    LauncherFolder folder;
    // Caught by hand because the message is compared, not just the type.
    try {
        Preferences::SavePreferences(folder.Path(), {});
        FAIL() << "no error";
    } catch (const ZelError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + folder.PathOf("Preferencez.ini"));
    }
}

}  // namespace
