/*
 * Feeds key codes straight into a KeyTable, with no window and no game, and records the handlers
 * it calls. A press goes through the low byte of its code to the handlers bound to that key, once
 * until the key is released. In typed mode, which a two-key sequence switches on, a press also
 * adds its character to a text that is compared with the bound command words. The tests clear the
 * recorded calls between steps, so each comparison covers only the latest keys.
 */
#include "frame/KeyTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One handler call as it was received; the defaulted == lets whole call lists be compared,
// including their order.
struct KeyCall {
    std::string name;
    int32_t keyCode;
    bool pressed;
    bool operator==(const KeyCall&) const = default;
};

class KeyTableTest : public ::testing::Test {
protected:
    KeyHandler Record(const std::string& name) {
        // The handler keeps its own copy of the name but writes through this, so it must not be
        // called after the fixture is gone.
        return [this, name](int32_t keyCode, GameWindow*, bool pressed) {
            calls.push_back({name, keyCode, pressed});
        };
    }
    void Press(int32_t keyCode) { table.KeyDown(keyCode, nullptr); }
    void Release(int32_t keyCode) { table.KeyUp(keyCode, nullptr); }
    void Tap(int32_t keyCode) {
        Press(keyCode);
        Release(keyCode);
    }
    // Types a word with the keys that give its letters.
    void Type(const std::string& word) {
        for (char letter : word) {
            int scan = 0;
            while (scan <= KeyTable::kMaxScanCode && TypedCharacter(scan) != letter)
                ++scan;
            // In typed mode a letter without a key would shorten the word unnoticed. The ASSERT
            // ends only this helper, and the test goes on, marked as failed.
            ASSERT_LE(scan, KeyTable::kMaxScanCode) << "no key types " << letter;
            Tap(scan);
        }
    }
    void EnterTypedMode() {
        Tap(KeyTable::kTypedModeFirstKey);
        Tap(KeyTable::kTypedModeSecondKey);
    }

    KeyTable table;
    std::vector<KeyCall> calls;
};

TEST_F(KeyTableTest, HandlersOfACodeRunInBindingOrderOncePerPressAndRelease) {
    table.Bind(17, Record("first"));
    table.Bind(17, Record("second"));
    table.Bind(18, Record("other"));
    Press(17);
    Press(17);  // auto-repeat
    Press(17);
    Release(17);
    const std::vector<KeyCall> expected = {
        {"first", 17, true}, {"second", 17, true}, {"first", 17, false}, {"second", 17, false}};
    EXPECT_EQ(calls, expected);
}

TEST_F(KeyTableTest, OnlyTheLowByteSelectsTheKey) {
    table.Bind(72, Record("up"));
    Press(0x148);  // the extended arrow key shares the keypad's code
    EXPECT_TRUE(table.IsKeyDown(72));
    ASSERT_EQ(calls.size(), 1u);
    // The low byte picks the key, 0x148 & 0xff = 72, but the handler still receives the full code,
    // so it can tell the arrow from the keypad.
    EXPECT_EQ(calls[0], (KeyCall{"up", 0x148, true}));
}

TEST_F(KeyTableTest, ScanCodesAbove93AreNeitherRecordedNorDispatched) {
    table.Bind(93, Record("93"));
    table.Bind(94, Record("94"));
    table.Bind(200, Record("200"));
    Press(94);
    Press(200);
    // The low byte of 0x15e is 94, so the limit applies after the code is reduced to its low byte.
    Press(0x15e);
    Release(94);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(table.IsKeyDown(94));
    EXPECT_FALSE(table.IsKeyDown(200));
    Press(93);
    EXPECT_TRUE(table.IsKeyDown(93));
    EXPECT_EQ(calls.size(), 1u);
    Release(93);
    EXPECT_FALSE(table.IsKeyDown(93));
}

TEST_F(KeyTableTest, TheTwoKeySequenceSwitchesTypedModeOn) {
    // Comes before the first key is ever pressed, so nothing is armed yet and this tap must have
    // no effect.
    Tap(KeyTable::kTypedModeSecondKey);
    EXPECT_FALSE(table.IsTypedMode()) << "the second key alone";
    Tap(KeyTable::kTypedModeFirstKey);
    Tap(KeyTable::kTypedModeFirstKey);  // again while armed: still armed
    Tap(57);                            // another key does not disarm it
    EXPECT_FALSE(table.IsTypedMode());
    Tap(KeyTable::kTypedModeSecondKey);
    EXPECT_TRUE(table.IsTypedMode());
    EXPECT_STREQ(table.GetTypedText(), "");
    Type("AB");
    EXPECT_STREQ(table.GetTypedText(), "AB");
    EnterTypedMode();
    EXPECT_STREQ(table.GetTypedText(), "") << "entering the sequence again clears the text";
    EXPECT_TRUE(table.IsTypedMode());
}

TEST_F(KeyTableTest, ATypedWordRunsItsCommandOnceWhenItsLastLetterIsTyped) {
    table.BindTypedCommand("QUIT", Record("quit"));
    table.Bind(16, Record("q key"));
    Type("QUIT");
    EXPECT_TRUE(calls.size() == 2u && calls[0].name == "q key") << "not in typed mode yet";
    calls.clear();
    EnterTypedMode();
    Type("QUI");
    // Of the three letters only Q has a handler of its own, and its press and release are the two
    // calls.
    EXPECT_EQ(calls, (std::vector<KeyCall>{{"q key", 16, true}, {"q key", 16, false}}))
        << "bound handlers keep running in typed mode";
    calls.clear();
    // Code 20 types T. Only the press is sent, which shows that the command runs on the press and
    // not on the release.
    Press(20);
    EXPECT_EQ(calls, (std::vector<KeyCall>{{"quit", 20, true}}));
    Release(20);
    calls.clear();
    Type("X");
    EXPECT_STREQ(table.GetTypedText(), "QUITX");
    EXPECT_TRUE(calls.empty());
}

TEST_F(KeyTableTest, AutoRepeatTypesButDoesNotRepeatHandlers) {
    table.Bind(30, Record("a"));
    EnterTypedMode();
    Press(30);
    Press(30);
    Press(30);
    Release(30);
    // Three presses type three letters, yet the handler runs only twice: for the first press and
    // for the release.
    EXPECT_STREQ(table.GetTypedText(), "AAA");
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(KeyTableTest, TypedTextStopsAt64CharactersUntilTheSequenceClearsIt) {
    // The command is 65 characters long, one more than the text can hold, so it can never match.
    table.BindTypedCommand(std::string(64, 'A') + "B", Record("too long"));
    EnterTypedMode();
    for (int i = 0; i < 70; ++i)
        Tap(30);
    // Code 48 types B. With the text already full at 64 it is dropped, and no older letter makes
    // room for it.
    Tap(48);
    EXPECT_EQ(std::string(table.GetTypedText()), std::string(64, 'A'));
    EXPECT_TRUE(calls.empty());
    EnterTypedMode();
    Type("B");
    EXPECT_STREQ(table.GetTypedText(), "B");
}

TEST_F(KeyTableTest, KeysWithoutACharacterTypeNothing) {
    EnterTypedMode();
    Tap(KeyTable::kEscape);  // bound to the window, which is absent here
    Tap(59);                 // F1
    Tap(54);                 // right shift
    Tap(57);
    Tap(43);
    // Of the five keys only 57, a space, and 43, a backslash, give a character.
    EXPECT_STREQ(table.GetTypedText(), " \\");
}

}  // namespace
