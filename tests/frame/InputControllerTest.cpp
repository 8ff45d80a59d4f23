/*
 * Presses keys on an InputController through the fixture and checks what comes out: events on the
 * real-time queue, HUD messages, preferences, the pointer mode or a destroyed window. The binding
 * tests compare the default keys with key files, the handler tests check the effects, and the
 * typed-command tests spell words after a two-key sequence. Game actions are mostly compared as
 * member pointers without being run, so no loaded world is needed. Taking events of one class
 * drains the whole real-time queue and drops the other classes, so a check reads one class per
 * batch of keys.
 */
#include "frame/InputController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "actors/MotionEvents.h"
#include "core/fwini.h"
#include "frame/FrameEvents.h"
#include "frame/MousePointer.h"
#include "frame/RecordCommandEvent.h"
#include "tests/frame/InputFixture.h"

namespace {

using IC = InputController;
using Actions = std::vector<IC::GameAction>;

// For keys that post several actions, where the order of the actions is not part of what is
// checked.
bool Contains(const Actions& actions, IC::GameAction action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// Empties the real-time queue as a side effect, so a second call returns only the commands posted
// since the first.
std::vector<int32_t> RecordCommands(InputFixture& f) {
    std::vector<int32_t> commands;
    for (auto& event : f.TakeRealTimeEventsOf<RecordCommandEvent>())
        commands.push_back(event->GetCommand());
    return commands;
}

TEST(InputBindings, WithoutAKeyFileEveryGameActionIsOnItsDefaultKey) {
    InputFixture f;
    int count = 0;
    const IC::Binding* bindings = IC::Bindings(count);
    // The count is fixed here, so adding or removing a binding means changing this number too.
    ASSERT_EQ(count, 29);
    for (int i = 0; i < count; ++i) {
        // These bindings post no action to the game thread, so there would be nothing to compare;
        // other tests cover motion, recorder and screenshot keys.
        if (bindings[i].gameAction == nullptr)
            continue;
        f.Press(bindings[i].defaultScanCode);
        // Comparing with a list of exactly one action also shows that no two game actions share a
        // default key.
        EXPECT_EQ(f.TakeDeferredActions(), Actions{bindings[i].gameAction}) << bindings[i].action;
        f.Release(bindings[i].defaultScanCode);
        const Actions released = f.TakeDeferredActions();
        EXPECT_EQ(released.size(), bindings[i].gameActionOnRelease ? 1u : 0u);
    }
    // Literal codes check the table against fixed keys; the loop above takes its codes from the
    // table itself and would accept a wrong one.
    f.Tap(49);
    EXPECT_EQ(f.TakeDeferredActions(), Actions{&IC::EditNode});
    f.Tap(19);
    EXPECT_EQ(f.TakeDeferredActions(), Actions{&IC::RallyTroop});
}

TEST(InputBindings, TheShippedKeyFileHoldsEveryActionWithItsBuiltInKey) {
    std::ifstream file(std::string(ZEL_SOURCE_DIR) + "/data/files/GameKeys.ini");
    ASSERT_TRUE(file.good());
    const fwini ini(file);
    int count = 0;
    const IC::Binding* bindings = IC::Bindings(count);
    for (int i = 0; i < count; ++i) {
        // The fallback of -1 makes an action that is absent from the file fail instead of matching
        // its default scan code.
        EXPECT_EQ(ini.GetInt("Assign", bindings[i].action, -1), bindings[i].defaultScanCode)
            << bindings[i].action;
    }
}

TEST(InputBindings, KeysInTheFileMoveTheirActionsAndTheRestKeepTheirDefaults) {
    // The lower-case name and the CRLF line ends are deliberate: the file must still bind
    // RallyTroop, whatever the case of its name.
    InputFixture f("[Assign]\r\nrallytroop=17\r\nEditNode=68\r\n");
    f.Tap(17);
    EXPECT_EQ(f.TakeDeferredActions(), Actions{&IC::RallyTroop});
    f.Tap(19);
    EXPECT_TRUE(f.TakeDeferredActions().empty()) << "RallyTroop left its default key";
    f.Tap(49);
    EXPECT_TRUE(f.TakeDeferredActions().empty()) << "EditNode left its default key";
    f.Tap(68);
    const Actions both = f.TakeDeferredActions();
    // Code 68 is also HurtMe's default key, and moving EditNode there does not push HurtMe off it:
    // both actions run from one press.
    EXPECT_EQ(both.size(), 2u);
    EXPECT_TRUE(Contains(both, &IC::EditNode) && Contains(both, &IC::HurtMe));
    f.Tap(64);
    EXPECT_EQ(f.TakeDeferredActions(), Actions{&IC::ShowLocation}) << "default kept";
}

TEST(InputBindings, ValuesThatNameNoKeyLeaveTheActionUnreachable) {
    // Not a number reads as code 0, which no key sends; codes above 93 never fire.
    InputFixture f("[Assign]\nLocation=junk\nNextView=300\nHurtMe=-4\nTrigger=94\n");
    // The old default keys are tried as well as the written values. 44 is the low byte of 300 (300
    // - 256), so it would reach NextView if the file's value were cut to a byte; 0x15e does the
    // same for 94. Key 44 also posts a motion event, which the filter on game actions leaves out.
    for (int32_t keyCode : {64, 67, 68, 29, 44, 300, 94, 0x15e})
        f.Tap(keyCode);
    EXPECT_TRUE(f.TakeDeferredActions().empty());
}

TEST(InputBindings, AnExtendedKeySharesTheActionsOfItsLowByte) {
    InputFixture f;
    // 0x11d & 0xff is 0x1d, which is 29.
    f.Tap(0x11d);  // right Ctrl: Trigger's code 29 with the extended flag
    const Actions posted = f.TakeDeferredActions();
    EXPECT_EQ(posted.size(), 2u) << "press and release";
    EXPECT_TRUE(Contains(posted, &IC::Trigger));
}

TEST(InputBindings, GameActionsCarryTheirPressFlagAndTheGameTimeOfTheKey) {
    InputFixture f;
    const int32_t gameTime = f.window->GetGameTime();
    f.Press(29);
    f.Press(29);  // auto-repeat
    // The size is read before the release, so an event added by the auto-repeat would show up as 2
    // here.
    auto pressed = f.game->RealTimeQueue().Size();
    f.Release(29);
    auto events = f.TakeRealTimeEventsOf<InputActionEvent>();
    EXPECT_EQ(pressed, 1u);
    ASSERT_EQ(events.size(), 2u);
    // Both events can fall due at the same time, so the test asks for one press and one release
    // without relying on which comes first.
    const bool firstPressed = events[0]->GetPressed();
    EXPECT_NE(firstPressed, events[1]->GetPressed());
    EXPECT_GE(events[0]->GetGameTime(), gameTime);
    EXPECT_EQ(events[0]->GetType(), Event::kUnrecordedType);
}

// A plain copy of what a MotionInputEvent carries, so that whole lists can be compared with ==.
struct Motion {
    int32_t code;
    bool pressed;
    bool operator==(const Motion&) const = default;
};

// Drains the queue like RecordCommands, so each call sees only the motions since the last one.
std::vector<Motion> Motions(InputFixture& f) {
    std::vector<Motion> motions;
    for (auto& event : f.TakeRealTimeEventsOf<MotionInputEvent>())
        motions.push_back({event->GetMotionCode(), event->IsPressed()});
    return motions;
}

TEST(InputHandlers, MotionKeysPostTheirMotionCodeOnPressAndRelease) {
    InputFixture f;
    const struct {
        int scanCode;
        int32_t motion;
    } cases[] = {{72, 1}, {80, 2}, {77, 3}, {75, 4}, {30, 5}, {32, 6}, {44, 8}, {79, 9}, {81, 10}};
    for (const auto& c : cases) {
        f.Press(c.scanCode);
        f.Press(c.scanCode);  // auto-repeat adds nothing
        EXPECT_EQ(Motions(f), (std::vector<Motion>{{c.motion, true}})) << c.scanCode;
        f.Release(c.scanCode);
        EXPECT_EQ(Motions(f), (std::vector<Motion>{{c.motion, false}})) << c.scanCode;
    }
}

TEST(InputHandlers, ForwardMovedToWLeavesTheArrowKeyIdle) {
    InputFixture f("[Assign]\nForward=17\n");
    f.Press(17);
    EXPECT_EQ(Motions(f), (std::vector<Motion>{{1, true}}));
    // The low byte of 0x148 is 72, Forward's default code, which has no binding left once the file
    // moves Forward to 17.
    f.Press(0x148);
    EXPECT_TRUE(Motions(f).empty());
    // Backward is not named in the file and keeps code 80.
    f.Press(80);
    EXPECT_EQ(Motions(f), (std::vector<Motion>{{2, true}}));
}

TEST(InputHandlers, ScreenShotPostsOneScreenshotPerPress) {
    InputFixture f;
    f.Press(62);
    // A repeat while the key is down and the release both have to post nothing, or the count would
    // exceed 1.
    f.Press(62);
    f.Release(62);
    EXPECT_EQ(f.TakeRealTimeEventsOf<ScreenshotEvent>().size(), 1u);
}

TEST(InputHandlers, WithoutAPlayerTheWorldActionsDoNothing) {
    InputFixture f;
    // The actions are called directly, at game time 100, both as press and as release. This skips
    // the queue, so anything found in it afterwards was posted by an action itself.
    for (IC::GameAction action :
         {&IC::Trigger, &IC::LiftWeapon, &IC::DropWeapon, &IC::NextWeaponMode, &IC::PrevWeaponMode,
          &IC::ReloadWeapon, &IC::EditNode, &IC::RallyTroop, &IC::ToggleStance, &IC::ShowLocation,
          &IC::HurtMe, &IC::SaveNodeCommand}) {
        ((*f.input).*action)(true, 100);
        ((*f.input).*action)(false, 100);
    }
    EXPECT_TRUE(f.input->messages.empty());
    EXPECT_TRUE(f.game->GameTimeQueue().Empty());
    EXPECT_TRUE(f.game->RealTimeQueue().Empty());
}

TEST(InputHandlers, TimeKeysStepTheTimeScaleAndSayTheNewValue) {
    InputFixture f;
    // Starting from a set value keeps the expected steps independent of the preference's default.
    f.game->SetPrefDouble(kPrefTimeScale, 1.0);
    f.Tap(78);
    f.Tap(78);
    // Two steps of 0.1 from 1.0 build up rounding error, hence the comparison with tolerance.
    EXPECT_DOUBLE_EQ(f.game->GetPrefDouble(kPrefTimeScale), 1.2);
    // 0.05 - 0.1 would be -0.05; the result is held at exactly 0, so the next check can use plain
    // equality.
    f.game->SetPrefDouble(kPrefTimeScale, 0.05);
    f.Tap(74);
    EXPECT_EQ(f.game->GetPrefDouble(kPrefTimeScale), 0.0) << "never below 0";
    EXPECT_EQ(f.input->messages,
              (std::vector<std::string>{"TimeScale: 1.1", "TimeScale: 1.2", "TimeScale: 0"}));
}

TEST(InputHandlers, Display2DTogglesOnEachPress) {
    InputFixture f;
    const bool before = f.game->GetPrefFlag(kPrefDisplay2D);
    // A tap includes the release, which must not toggle the flag back.
    f.Tap(15);
    EXPECT_NE(f.game->GetPrefFlag(kPrefDisplay2D), before);
    f.Tap(15);
    EXPECT_EQ(f.game->GetPrefFlag(kPrefDisplay2D), before);
}

TEST(InputHandlers, RecordKeysPostOnPressAndOnRelease) {
    InputFixture f;
    f.Press(87);
    EXPECT_EQ(RecordCommands(f), std::vector<int32_t>{RecordCommandEvent::kStart});
    f.Release(87);
    EXPECT_EQ(RecordCommands(f), std::vector<int32_t>{RecordCommandEvent::kStart})
        << "the release saves the recording and starts another one";
    // A tap is a press and a release, and each posts kStop.
    f.Tap(88);
    EXPECT_EQ(RecordCommands(f),
              (std::vector<int32_t>{RecordCommandEvent::kStop, RecordCommandEvent::kStop}));
}

TEST(InputHandlers, NextMouseModeCyclesThePointer) {
    InputFixture f;
    MousePointer& pointer = *f.window->GetMousePointer();
    // The cycle is checked from a known mode: kMouseLook, then kFree, then kHudCursor, one step
    // per tap.
    pointer.SetMode(MousePointer::kMouseLook);
    f.Tap(66);
    EXPECT_EQ(pointer.GetMode(), MousePointer::kFree);
    f.Tap(66);
    EXPECT_EQ(pointer.GetMode(), MousePointer::kHudCursor);
}

TEST(InputHandlers, EscapeClosesTheWindow) {
    InputFixture f;
    f.Press(KeyTable::kEscape);
    EXPECT_TRUE(f.fake->destroyed);
}

// Spells words through real key presses, so the letters' own bindings run alongside the typed
// command and post their events too.
class TypedCommands : public ::testing::Test {
protected:
    void Type(const std::string& text) {
        for (char letter : text) {
            int scan = 0;
            // Searches for the first scan code that gives the letter. If none does, the loop ends
            // one past kMaxScanCode and the tap is ignored, so a word with such a letter silently
            // comes out shorter.
            while (scan <= KeyTable::kMaxScanCode && TypedCharacter(scan) != letter)
                ++scan;
            f.Tap(scan);
        }
    }
    // The order of the two keys matters, and entering the sequence again clears the text typed
    // before.
    void EnterTypedMode() {
        f.Tap(KeyTable::kTypedModeFirstKey);
        f.Tap(KeyTable::kTypedModeSecondKey);
    }

    InputFixture f;
};

TEST_F(TypedCommands, QuitDestroysTheWindowWhenTheLastLetterIsTyped) {
    EnterTypedMode();
    Type("QUI");
    EXPECT_FALSE(f.fake->destroyed);
    Type("T");
    EXPECT_TRUE(f.fake->destroyed);
}

TEST_F(TypedCommands, RecorderWordsPostTheirCommandsOnce) {
    EnterTypedMode();
    Type("PLAY");
    // The text is now PLAYX, which must not run PLAY a second time.
    Type("X");
    EXPECT_EQ(RecordCommands(f), std::vector<int32_t>{RecordCommandEvent::kPlay});
    // Without clearing the text first, RR would be appended to PLAYX and match no command.
    EnterTypedMode();
    Type("RR");
    EXPECT_EQ(RecordCommands(f), std::vector<int32_t>{RecordCommandEvent::kStart});
}

TEST_F(TypedCommands, ShowStatsAndSaveNodeRunOnTheGameThread) {
    EnterTypedMode();
    Type("SHOWSTATS");
    Actions posted = f.TakeDeferredActions();
    EXPECT_TRUE(Contains(posted, &IC::ShowStatsCommand));
    EXPECT_TRUE(Contains(posted, &IC::ToggleStance)) << "the S key keeps its own action";
    EnterTypedMode();
    Type("SAVENODE");
    posted = f.TakeDeferredActions();
    EXPECT_TRUE(Contains(posted, &IC::SaveNodeCommand));
    // The earlier take emptied the queue, so a ShowStatsCommand here could only come from the
    // second word.
    EXPECT_FALSE(Contains(posted, &IC::ShowStatsCommand));
}

TEST_F(TypedCommands, AWordThatIsNoCommandDoesNothing) {
    EnterTypedMode();
    Type("QUTI");
    // No new sequence is entered, so the text has become QUTISAVE.
    Type("SAVE");
    EXPECT_FALSE(f.fake->destroyed);
    EXPECT_TRUE(RecordCommands(f).empty());
}

}  // namespace
