// Preference values a hand-edited file can hold: doubles keep their written value, and no value
// can make a frame take unbounded time.
#include <gtest/gtest.h>

#include <sstream>

#include "core/fwini.h"
#include "render/PreferenceBounds.h"
#include "render/Preferences.h"

namespace {

void ReadText(Preferences& prefs, const std::string& text) {
    std::istringstream in(text);
    prefs.Read(fwini(in));
}

}  // namespace

TEST(HostilePreferences, ValuesAreReadAsWrittenOrBoundedToWhatDrawsInTime) {
    const struct {
        const char* text;
        int index;
        bool isDouble;
        double expected;
    } cases[] = {
        // Doubles are read at double precision, not through a float.
        {"[Physics]\nTimeScale=1.1\n", kPrefTimeScale, true, 1.1},
        {"[Graphics]\nNear=0.3\n", kPrefNear, true, 0.3},
        {"[Misc]\nLowMoraleMul=0.2\n", kPrefLowMoraleMul, true, 0.2},
        // A value without a number keeps the default of the file.
        {"[Graphics]\nFocal=abc\n", kPrefFocal, true, 26.25},
        // Rooms seen through portals are bounded: deeper ones make frames take exponential time.
        {"[Portals]\nRoomDepth=20\nCulling=0\nBounding=0\n", kPrefRoomDepth, false, kMaxRoomDepth},
        {"[Portals]\nRoomDepth=2147483647\n", kPrefRoomDepth, false, kMaxRoomDepth},
        {"[Portals]\nRoomDepth=-5\n", kPrefRoomDepth, false, 0},
        {"[Portals]\nRoomDepth=3\n", kPrefRoomDepth, false, 3},
        // Channels are allocated up front: a huge count would not start the game.
        {"[Sounds]\nMaxSounds=2147483647\n", kPrefMaxSounds, false, kMaxSoundChannels},
        {"[Sounds]\nMaxSounds=-3\n", kPrefMaxSounds, false, 0},
        {"[Sounds]\nMaxSounds=24\n", kPrefMaxSounds, false, 24},
        // Game times and morale losses stay within what their numbers hold; no number is 0.
        {"[Physics]\nTimeScale=1e300\n", kPrefTimeScale, true, kMaxTimeScale},
        {"[Physics]\nTimeScale=nan\n", kPrefTimeScale, true, 0.0},
        {"[Physics]\nTimeScale=-2\n", kPrefTimeScale, true, 0.0},
        {"[Misc]\nHighMoraleMul=1e300\n", kPrefHighMoraleMul, true, kMaxMoraleMul},
        {"[Misc]\nLowMoraleMul=-1e300\n", kPrefLowMoraleMul, true, 0.0},
        {"[Misc]\nLowMoraleMul=inf\n", kPrefLowMoraleMul, true, kMaxMoraleMul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Preferences prefs;
        ReadText(prefs, c.text);
        if (c.isDouble) {
            EXPECT_EQ(prefs.Double(c.index), c.expected);
        } else {
            EXPECT_EQ(prefs.Int(c.index), static_cast<int32_t>(c.expected));
        }
    }
}

TEST(HostilePreferences, TheWalkableThresholdStartsAtTheCosineOf30Degrees) {
    const float before = NavParameters{}.floorCos;
    Preferences prefs;
    EXPECT_EQ(prefs.Nav().floorCos, before);
    ReadText(prefs, "[Nodes]\nFloorAngle=30\n");
    EXPECT_EQ(before, prefs.Nav().floorCos);
    EXPECT_EQ(before, 0.8660254f);
}
