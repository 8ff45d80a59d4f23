// Messages and commands between the game and the AI library: kinds, fields and ownership.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameCallbackTable.h"

namespace {

const std::string kLongText(300, 'x');  // too long for any small-string buffer

// Owns one message and pairs it with the kind number it is expected to report.
struct KindCase {
    std::unique_ptr<CAIMessage> message;
    int32_t kind;
};

// Gives the callback request a function of the right signature; the kind check never calls it.
void NoCallback(void*, uint32_t) {}

// Builds the sample messages with their numbers written out as literals. Taking them from kKind
// would compare a constant with itself, and a renumbered kind would go unnoticed.
std::vector<KindCase> EveryMessageKind() {
    const Vertex3 p(1, 2, 3);
    std::vector<KindCase> cases;
    // Takes ownership of the raw pointer. The messages are later destroyed through CAIMessage, so
    // that class needs a virtual destructor.
    auto add = [&cases](CAIMessage* m, int32_t kind) {
        cases.push_back({std::unique_ptr<CAIMessage>(m), kind});
    };
    add(new CAIPlayerVisibleMsg(0, true, 1, 2), 1);
    add(new CAIRoomChangedMsg(0, 1), 2);
    add(new CAIShotAtMsg(0, 1, 2), 3);
    add(new CAISpottedMsg(0, 1, 2), 4);
    add(new CAIObjectsDroppedMsg(0, 1), 5);
    add(new CAIArrivedMsg(0, 1, p), 6);
    add(new CAIBlockedMsg(0, 1, 0, p), 7);
    add(new CAIKilledMsg(0, 1, 2), 8);
    add(new CAIDamagedMsg(0, 1, 5, 0, 2), 9);
    // The null snapshot here, like the null event of the delete-nodes command below, shows that
    // the kind can be read without the optional part.
    add(new CAICreateMsg(0, 0, 7, nullptr), 11);
    add(new CAIDeleteNodesMsg(0), 12);
    add(new CAIMissionStart(0, "a.lev"), 35);
    add(new CAIMissionEndMsg(0, "a.lev"), 36);
    add(new CAITimeToggleMsg(0, true), 37);
    add(new CAIBrokenMsg(0, 1, 2), 38);
    add(new CAITroopStatusMsg(0, 1, CharacterState(), ST_RALLY), 39);
    add(new CAIBumpedMsg(0, 1, 2, p), 40);
    add(new CAIVoiceMessage(0, {}, false, 1), 145);
    add(new CAIMoveCmd(0, 1, p, 4), 100);
    add(new CAIShootCmd(0, 1, 2), 103);
    add(new CAIStanceCmd(0, 1, NPC_STANCE_KNEEL), 104);
    add(new CAIFormationCmd(0, 1, 3), 105);
    add(new CAIFollowCmd(0, 1, p, 4), 106);
    add(new CAIRallyCmd(0, 1, 2), 113);
    add(new CAIRepairCmd(0, 1, 2), 117);
    add(new CAICallbackRequest(0, 10, NoCallback, nullptr), 120);
    add(new CAICallCmd(0, 1, 2, p, 3), 141);
    add(new CAICreateCmd(0, 1, "T.ROF", Location4D(), 1, 16, "Sign", 1, 2, "Team", "Squad", 0),
        143);
    add(new CAIGoalTaskCmd(0, 1, 2, 3), 144);
    add(new CAITalkCmd(0), 146);
    add(new CAIDeleteNodesCmd(0, nullptr), 147);
    add(new CAIAbortGameCmd(0, "fatal"), 200);
    return cases;
}

TEST(MessageTest, EveryClassReportsItsKindNumber) {
    for (const KindCase& c : EveryMessageKind()) {
        EXPECT_EQ(c.message->GetType(), c.kind) << "kind " << c.kind;
    }
    // Ties the class constants to the enumerators as well, since the loop above compares only with
    // literals.
    EXPECT_EQ(CAIMoveCmd::kKind, NPC_MOVE_CMD);
    EXPECT_EQ(CAIBumpedMsg::kKind, NPC_BUMPED);
}

TEST(MessageTest, TimeIsReadableAndSettable) {
    // Time is an unsigned 32-bit value. This one lies 16 below the wrap-around and would read as
    // -16 if it passed through a signed integer.
    CAIMoveCmd move(0xfffffff0u, 3, Vertex3(), 7);
    EXPECT_EQ(move.GetTime(), 0xfffffff0u);
    CAIMessage& base = move;
    // Setting the time through the base reference must show in the derived object, so there can be
    // only one stored time.
    base.SetTime(1234);
    EXPECT_EQ(move.GetTime(), 1234u);
}

TEST(MessageTest, CommandsCarryPriorityWordAndNpcId) {
    // The arguments are time, called NPC, caller, place and call type. The priority of 10 is not
    // passed in; the command supplies it.
    CAICallCmd call(5, 11, 22, Vertex3(1, 2, 3), 4);
    EXPECT_EQ(call.GetPriority(), 10);
    EXPECT_EQ(call.GetNPCID(), 11);  // the called NPC
    EXPECT_EQ(call.GetCallerID(), 22);
    EXPECT_EQ(call.GetCallType(), 4);
    EXPECT_EQ(call.GetVertex(), Vertex3(1, 2, 3));

    // This command is not meant for a single NPC and takes no id, so it reports 0.
    CAIDeleteNodesCmd deleteNodes(5, std::make_shared<WaitEvent>());
    EXPECT_EQ(deleteNodes.GetNPCID(), 0);
}

TEST(MessageTest, GameMessagesGiveBackTheirFields) {
    // The ids in this test mostly differ from each other, so that two swapped constructor
    // arguments show up as a wrong field.
    CAIBlockedMsg blocked(1, 7, 0, Vertex3(4, 5, 6));
    EXPECT_EQ(blocked.GetBlockedID(), 7);
    EXPECT_EQ(blocked.GetBlockerID(), 0);
    EXPECT_EQ(blocked.GetVertex(), Vertex3(4, 5, 6));

    CAIBumpedMsg bumped(1, 7, 9, Vertex3(1, 1, 1));
    EXPECT_EQ(bumped.GetBumpedID(), 7);
    EXPECT_EQ(bumped.GetBumperID(), 9);

    // The order is damaged object, amount, damage type, inflictor; the inflictor comes last, after
    // the type.
    CAIDamagedMsg damaged(1, 3, 25, 0, 8);
    EXPECT_EQ(damaged.GetDamagedID(), 3);
    EXPECT_EQ(damaged.GetAmount(), 25);
    EXPECT_EQ(damaged.GetDamageType(), 0);
    EXPECT_EQ(damaged.GetInflictorID(), 8);

    CAIPlayerVisibleMsg visible(1, false, 4, 5);
    EXPECT_FALSE(visible.IsVisible());
    EXPECT_EQ(visible.GetSpotterID(), 4);
    EXPECT_EQ(visible.GetSpottedID(), 5);

    CharacterState state;
    state.SetMorale(33.0f);
    CAITroopStatusMsg status(1, 12, state, ST_RALLY);
    EXPECT_EQ(status.GetNPCID(), 12);
    EXPECT_EQ(status.GetStatusType(), ST_RALLY);
    EXPECT_FLOAT_EQ(status.GetCharacterState().GetMorale(), 33.0f);
}

TEST(MessageTest, LevelNameIsCutTo255Characters) {
    // The 300 characters are cut to 255 without an error. Level names that differ only after that
    // point would therefore become equal.
    CAIMissionStart start(0, kLongText);
    EXPECT_EQ(std::string(start.GetLevelName()), kLongText.substr(0, 255));
    CAIMissionEndMsg end(0, "maps\\Level1.lev");
    EXPECT_STREQ(end.GetLevelName(), "maps\\Level1.lev");
}

TEST(MessageTest, VoiceMessageCopiesWordsAndGuardsItsIndex) {
    // The first annotation is 300 characters long and must come back whole, unlike a level name.
    std::vector<VoiceWord> words = {VoiceWord("squad", kLongText, 0, VoiceWord::kTextAnnotation),
                                    VoiceWord("three", "3", 3, VoiceWord::kNumberAnnotation)};
    CAIVoiceMessage voice(9, words, true, 42);
    ASSERT_EQ(voice.GetWordCount(), 2);
    EXPECT_TRUE(voice.IsUncertain());
    EXPECT_EQ(voice.GetSpeakerID(), 42);
    VoiceWord second = voice.GetItem(1);
    EXPECT_EQ(second.GetWord(), "three");
    EXPECT_EQ(second.GetAnnotation(), "3");
    EXPECT_EQ(second.GetNumber(), 3);
    EXPECT_EQ(second.GetKind(), VoiceWord::kNumberAnnotation);
    EXPECT_EQ(voice.GetItem(0).GetAnnotation(), kLongText);

    // The indexes lie just below the first word, just past the last and far outside. Each gives an
    // empty word with no annotation kind, so callers need not check the range but cannot tell a
    // bad index from an empty word.
    for (int32_t outside : {-1, 2, 1000}) {
        VoiceWord none = voice.GetItem(outside);
        EXPECT_EQ(none.GetWord(), "");
        EXPECT_EQ(none.GetKind(), VoiceWord::kNoAnnotation);
    }
    VoiceWord fresh;
    EXPECT_EQ(fresh.GetWord(), "");
    EXPECT_EQ(fresh.GetAnnotation(), "");
    EXPECT_EQ(fresh.GetKind(), VoiceWord::kNoAnnotation);
}

TEST(MessageTest, TalkCommandDefaultsAndFields) {
    CAITalkCmd plain(100);
    // Without a colour argument the first three components are 0 and the fourth is 1.
    EXPECT_EQ(plain.GetColour(), Vertex4(0, 0, 0, 1));
    EXPECT_EQ(plain.GetText(), "");
    EXPECT_EQ(plain.GetAltText(), "");
    EXPECT_EQ(plain.GetFirstSound(), "");
    EXPECT_EQ(plain.GetSecondSound(), "");

    // The trailing values are colour components and the duration. Negative ones come back as
    // given, without being clamped to zero or replaced by the defaults.
    CAITalkCmd talk(100, "Moving", "Moving out", "a.wav", "b.wav", 0, 0, 0, -1, -1);
    EXPECT_EQ(talk.GetColour(), Vertex4(0, 0, 0, -1));
    EXPECT_EQ(talk.GetDuration(), -1);
    EXPECT_EQ(talk.GetAltText(), "Moving out");
    EXPECT_EQ(talk.GetSecondSound(), "b.wav");
}

TEST(MessageTest, CreateCommandKeepsEveryField) {
    Location4D where;
    where.SetRoomID(3);
    where.SetPosition(Vertex3(1, 2, 3), 0);
    // The id is one above the smallest 32-bit integer, so large negative ids must survive
    // unchanged. The team name keeps all its 300 characters.
    CAICreateCmd create(50, -2147483647, "VXA_NCO.ROF", where, 2, CAICreateCmd::kPlayerControlled,
                        "Hawk", 1, 2, kLongText, "Bravo", 77);
    EXPECT_EQ(create.GetNPCID(), -2147483647);
    EXPECT_EQ(create.GetTypeName(), "VXA_NCO.ROF");
    EXPECT_EQ(create.GetLocation().GetRoomID(), 3);
    EXPECT_EQ(create.GetLocation().GetPosition(), Vertex3(1, 2, 3));
    EXPECT_EQ(create.GetStance(), 2);
    // Pins the numeric value of kPlayerControlled, which the constructor call above uses by name.
    EXPECT_EQ(create.GetControlFlags(), 64);
    EXPECT_EQ(create.GetCallSign(), "Hawk");
    EXPECT_EQ(create.GetTeam(), 1);
    EXPECT_EQ(create.GetSquad(), 2);
    EXPECT_EQ(create.GetTeamName(), kLongText);
    EXPECT_EQ(create.GetSquadName(), "Bravo");
    EXPECT_EQ(create.GetTargetID(), 77);
}

// Counts CountedInfo destructions. It is shared by the whole file, so a test that uses it must
// reset it first.
int g_snapshotsDeleted = 0;

// Stands in for a real snapshot. Its destructor runs only if the message really deletes the
// snapshot, and through a virtual destructor.
class CountedInfo : public GameObjInfo {
public:
    CountedInfo() : GameObjInfo(0, 1, 2, Location4D(), 29, 0) {}
    ~CountedInfo() override { ++g_snapshotsDeleted; }
};

TEST(MessageTest, DeletingThroughTheBaseFreesOwnedParts) {
    g_snapshotsDeleted = 0;
    // The message takes over the snapshot from the unique_ptr. Deleting the message through its
    // base must then destroy the snapshot exactly once: a count of 0 means a leak, 2 a double
    // delete.
    CAIMessage* create = new CAICreateMsg(0, 1, 2, std::make_unique<CountedInfo>());
    delete create;
    EXPECT_EQ(g_snapshotsDeleted, 1);

    // Owned texts, state copies and word arrays; the leak checker reports any not freed.
    CharacterState state;
    // The long model file name gives the state a text on the heap, so the messages built from it
    // below have something to free.
    state.SetModelFile(kLongText);
    std::vector<CAIMessage*> owners = {
        new CAICreateMsg(0, 1, 2,
                         std::make_unique<CharacterInfo>(0, 1, 2, Location4D(), 31, 0, state)),
        new CAITroopStatusMsg(0, 1, state, ST_RALLY),
        new CAIVoiceMessage(0, {VoiceWord(kLongText, kLongText, 1, 0)}, false, 1),
        new CAICreateCmd(0, 1, kLongText, Location4D(), 1, 16, kLongText, 1, 1, kLongText,
                         kLongText, 0),
        new CAITalkCmd(0, kLongText, kLongText, kLongText, kLongText),
        new CAIAbortGameCmd(0, kLongText),
        new CAIMissionStart(0, kLongText),
    };
    // The loop asserts nothing by itself, so a forgotten release shows only when the tests run
    // under a leak checker.
    for (CAIMessage* m : owners) {
        delete m;
    }
}

TEST(MessageTest, DeleteNodesEventOutlivesTheCommand) {
    auto event = std::make_shared<WaitEvent>();
    auto* command = new CAIDeleteNodesCmd(20, event);
    // The event now has three holders: the local pointer, the command and this copy. Deleting the
    // command drops just one, so whoever waits can still use the event after the command is gone.
    std::shared_ptr<WaitEvent> held = command->GetWaitEvent();
    delete static_cast<CAIMessage*>(command);
    held->Set();
    // A timeout of 0 only polls, so the test cannot hang; it passes because Set ran before and its
    // signal is kept for a later wait.
    EXPECT_TRUE(event->WaitFor(std::chrono::milliseconds(0)));
}

TEST(MessageTest, CallbackRequestCarriesFireTimeAndArgument) {
    int argument = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; its state travels
    // through the void pointer instead. That pointer is not owned, so the argument must outlive
    // the call.
    CAICallbackRequest request(
        100, 2500, [](void* a, uint32_t t) { *static_cast<int*>(a) = static_cast<int>(t); },
        &argument);
    EXPECT_EQ(request.GetTime(), 100u);
    EXPECT_EQ(request.GetFireTime(), 2500u);
    // The test calls the function by hand, as a dispatcher would. Creation time 100 and fire time
    // 2500 differ, so mixing them up would change the stored result.
    request.GetCallback()(request.GetArgument(), request.GetFireTime());
    EXPECT_EQ(argument, 2500);
}

TEST(MessageTest, CallbackTableHoldsFourteenEntriesInOrder) {
    // Fails at compile time if the table gains padding, or an entry without a matching change to
    // kEntryCount.
    static_assert(sizeof(GameCallbackTable) == GameCallbackTable::kEntryCount * sizeof(void*));
    const size_t slot = sizeof(void*);
    // The entries are found by position, so inserting or reordering one shifts the offsets behind
    // it. With 8-byte pointers, NavUnlock must start at byte 13 * 8 = 104.
    EXPECT_EQ(offsetof(GameCallbackTable, ReceiveMessage), 0 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, GetCharacterInfo), 1 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, GetGameTime), 4 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, DeleteNavNodes), 8 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, CheckVisible), 9 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, NavPortalNodeEnd), 11 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, NavLock), 12 * slot);
    EXPECT_EQ(offsetof(GameCallbackTable, NavUnlock), 13 * slot);
}

}  // namespace
