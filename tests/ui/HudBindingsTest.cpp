/*
 * Checks the functions that HUD files refer to by name: that each name is registered under one
 * kind only, and what the functions return. Found turns the five lookups into one question, which
 * lets a single table cover all the names. The static helpers for colours, numbers and morale are
 * tested directly at their limits. The last test calls looked-up functions through a context that
 * has a display but no game, to pin down the values used when there is no character.
 */
#include "tests/support/ScopedClock.h"
#include "ui/HudBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/ui/HudTestSupport.h"
#include "ui/DisplayManager.h"
#include "ui/HudContext.h"

namespace {

// One value for each of the five lookup functions of HudBindings; Found maps a kind to its lookup.
enum Kind { kValue, kColour, kText, kLocation, kButton };

// Looks the name up in the registry of one kind only. The lookups return different function types,
// so each is reduced here to whether it gave null.
bool Found(const HudBindings& b, Kind kind, const std::string& name) {
    switch (kind) {
        case kValue:
            return b.FindValueFunc(name) != nullptr;
        case kColour:
            return b.FindColorFunc(name) != nullptr;
        case kText:
            return b.FindTextFunc(name) != nullptr;
        case kLocation:
            return b.FindLocationFunc(name) != nullptr;
        case kButton:
            return b.FindButtonFunc(name) != nullptr;
    }
    return false;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(HudBindings, SixtyNamesEachInItsOwnRegistryWithItsExactCase) {
    // The names by kind: 7 values, 15 colours, 21 texts, 8 locations and 9 buttons, 60 in all. A
    // new binding needs its name here and a new total below.
    const std::vector<std::pair<Kind, std::vector<std::string>>> table = {
        {kValue, {"Health", "vHealth", "Shield", "vShield", "vMorale", "FrameRate", "vFrameRate"}},
        {kColour,
         {"WeaponStateColor", "cWeaponState", "ShieldStatusColor", "cShieldStatus",
          "HealthStatusColor", "cHealthStatus", "cMorale", "MessageColor1", "MessageColor2",
          "MessageColor3", "MessageColor4", "cMessage1", "cMessage2", "cMessage3", "cMessage4"}},
        {kText, {"HealthString",     "sHealth",    "ShieldString",
                 "sShield",          "sMorale",    "sMoraleWord",
                 "FrameRateString",  "sFrameRate", "FrameRateStringTenths",
                 "sFrameRateTenths", "Message1",   "Message2",
                 "Message3",         "Message4",   "sMessage1",
                 "sMessage2",        "sMessage3",  "sMessage4",
                 "Messages",         "sMessages",  "sTroopName"}},
        {kLocation,
         {"PlayerLocation", "lPlayer", "PlayerRearView", "lPlayerRearView", "SomebodyElse",
          "lSomebodyElse", "NoLocation", "lNone"}},
        {kButton,
         {"FlashBorder", "bFlashBorder", "ScrollUp", "bScrollUp", "ScrollDown", "bScrollDown",
          "bQuitMenu", "bStartGame", "bChooseLevel"}},
    };
    HudBindings bindings;
    std::size_t total = 0;
    for (const auto& [kind, names] : table) {
        for (const std::string& name : names) {
            ++total;
            // Each name is tried in all five registries and must be found in its own alone.
            for (Kind other : {kValue, kColour, kText, kLocation, kButton})
                EXPECT_EQ(Found(bindings, other, name), other == kind) << name << " in " << other;
            // The lower-case spelling must not be found. The second condition spares a name that
            // is already in lower case, for which both spellings are the same.
            EXPECT_FALSE(Found(bindings, kind, Lower(name)) && Lower(name) != name) << name;
        }
    }
    EXPECT_EQ(total, 60u);
    EXPECT_EQ(bindings.FindValueFunc(""), nullptr);
}

TEST(HudBindings, StatusColoursAndNumberTexts) {
    const Vertex4 own(0.2f, 0.3f, 0.4f, 1.0f);
    struct Colour {
        float value;
        Vertex4 expected;
    };
    // The limits belong to the lower band: 20 is still red and 40 still yellow, and just above 40
    // the element's own colour is returned.
    for (const Colour& c : {Colour{20.0f, Vertex4(1, 0, 0, 1)}, Colour{20.5f, Vertex4(1, 1, 0, 1)},
                            Colour{40.0f, Vertex4(1, 1, 0, 1)}, Colour{40.5f, own}}) {
        const Vertex4 got = HudBindings::StatusColor(c.value, own);
        EXPECT_EQ(got.x, c.expected.x) << c.value;
        EXPECT_EQ(got.y, c.expected.y) << c.value;
        EXPECT_EQ(got.z, c.expected.z) << c.value;
    }
    struct Text {
        float value;
        const char* integer;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Halves go up, so 99.5 gives 100, but -0.7 gives 0 where the nearest integer would be -1. NaN
    // gives 0, and values beyond a 32-bit integer stop at its limits.
    for (const Text& t :
         {Text{99.5f, "100"}, Text{99.4f, "99"}, Text{-0.7f, "0"}, Text{std::nanf(""), "0"},
          Text{inf, "2147483647"}, Text{-inf, "-2147483648"}, Text{1e20f, "2147483647"}}) {
        EXPECT_EQ(HudBindings::FloatToIntString(t.value), t.integer) << t.value;
    }
    EXPECT_EQ(HudBindings::FloatToTenthsString(29.44f), "29.4");
    // A tenth of zero is left out: 30.02 becomes 30, not 30.0.
    EXPECT_EQ(HudBindings::FloatToTenthsString(30.02f), "30");
    // The arguments are health and morale. No health means dead, however high the morale;
    // otherwise 20 and 60 are each the first value of a better word.
    EXPECT_EQ(HudBindings::MoraleWord(0, 90), "dead");
    EXPECT_EQ(HudBindings::MoraleWord(10, 19.9f), "broken");
    EXPECT_EQ(HudBindings::MoraleWord(10, 20), "shaky");
    EXPECT_EQ(HudBindings::MoraleWord(10, 59), "ok");
    EXPECT_EQ(HudBindings::MoraleWord(10, 60), "good");
}

TEST(HudBindings, MessagesAndAbsentCharacters) {
    // Time stands still in this test, so no line can expire between the calls.
    const uint32_t now = 100;
    const testsupport::ScopedClock clock(now);
    DisplayManager display(nullptr, "", "", std::make_unique<hudtest::FakeRasteriser>());
    const HudBindings& b = display.GetBindings();
    HudContext context;
    context.display = &display;
    display.AddMessage("a", 0, 0, 0, -1, -1);
    display.AddMessage("b", 0.5f, 0, 0, 1, -1);
    // Four lines are joined by three line feeds, and the two unused ones count as empty texts.
    EXPECT_EQ(b.FindTextFunc("Messages")(context, 0), "a\nb\n\n");
    EXPECT_EQ(b.FindTextFunc("sMessage2")(context, 0), "b");
    const Vertex4 own(0.1f, 0.1f, 0.1f, 1.0f);
    // The first line was added with a fourth component of -1, which makes the function return the
    // colour it was given; the second has 1 there and keeps its own red of 0.5.
    EXPECT_EQ(b.FindColorFunc("cMessage1")(context, own, 0).x, own.x) << "no colour of its own";
    EXPECT_EQ(b.FindColorFunc("cMessage2")(context, own, 0).x, 0.5f);

    // No character 4 (here no player at all): 0, the element's colour, empty texts.
    for (const char* name : {"vHealth", "vShield", "vMorale"})
        EXPECT_EQ(b.FindValueFunc(name)(context, 4), 0.0f) << name;
    for (const char* name : {"cHealthStatus", "cShieldStatus", "cMorale", "cWeaponState"})
        EXPECT_EQ(b.FindColorFunc(name)(context, own, 4).x, own.x) << name;
    EXPECT_EQ(b.FindTextFunc("sMoraleWord")(context, 4), "");
    EXPECT_EQ(b.FindTextFunc("sTroopName")(context, 4), "");
    // Health is a number text, so without a character it shows 0 and not an empty text.
    EXPECT_EQ(b.FindTextFunc("sHealth")(context, 4), "0");
    EXPECT_FALSE(b.FindLocationFunc("lSomebodyElse")(context, nullptr, 0).has_value());
}
