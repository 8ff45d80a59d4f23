/*
 * Feeds game messages to ControlAI, or calls its routines directly, and checks what becomes of
 * them. A message first updates the NPC's record, then the step for the NPC's task runs, and the
 * message is either released or put in the shared queue for Command AI. Results are read from the
 * record, the commands kept by the fake host, the queue and the trace. Game state is set on the
 * host's object, apart from the record, so a test can let the two disagree. Time stands still
 * until a test sets it, and timed requests run only when the test fires the due callbacks.
 */
#include "ai/frame/ControlAI.h"

#include <gtest/gtest.h>

#include "ai/frame/GoalList.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/TaskList.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "tests/ai/AITestSupport.h"
#include "tests/ai/NavFixtures.h"

namespace {

// Command times are checked as offsets from this clock, such as kNow + 50 for a stance.
constexpr uint32_t kNow = 10000;

// A message kind that the intake table does not list.
class OtherMsg : public CAIMessage {
public:
    explicit OtherMsg(int32_t kind) : CAIMessage(0), m_kind(kind) {}
    int32_t GetType() const override { return m_kind; }

private:
    int32_t m_kind;
};

class ControlAITest : public testing::Test {
protected:
    ControlAITest() : bound(TestFiles{{"AI.rsp", kMinimalResponses}}, kNow) {
        // While this flag is set an arrival only refreshes the NPC's place and no step runs, so it
        // is cleared for all tests; the one about mission set-up sets it again.
        Control().m_bMissionSetUp = false;
    }
    ~ControlAITest() override {
        // The AI goes first, so that snapshots released during its destruction are counted too.
        // The host is still alive to be asked, but Control() and Queue() must not be used after
        // this line.
        bound.ai.reset();
        // Whoever takes a snapshot deletes it.
        EXPECT_EQ(bound.host.SnapshotsDeleted(), bound.host.SnapshotsMade());
    }

    ControlAI& Control() { return bound.Control(); }
    MessageQueue& Queue() { return bound.ai->GetMsgQueue(); }

    // An AI-controlled fighter with an unlimited weapon, known to the game at the same place.
    NPCPlayer& AddNPC(int32_t id, uint8_t team, int32_t room, const Vertex3& at,
                      int32_t task = NPC_TASK_MOVERUN) {
        // The goal is 99, so a task that a test adds by hand must be made for goal 99 to be the
        // one the step works on. The reference leads into the AI's map.
        NPCPlayer& record =
            NpcBuilder(id).Team(team).Squad(1).Room(room).At(at).Task(task).Goal(99).AddTo(
                bound.ai->GetNPCMap());
        record.m_iWeapon = 1;
        record.m_weaponList.Add(std::make_unique<NPCWeapon>(NPCWeapon{1, 0x7fff, 100}));
        // The game's object starts in agreement with the record. Arrivals take place and room from
        // the game, so a test that moves an NPC changes this object and lets the record catch up.
        FakeGameHost::Object object;
        object.room = room;
        object.position = at;
        bound.host.SetObject(id, object);
        return record;
    }

    // Every enemy of a team is seen by everybody.
    void EveryoneSeesEveryone() {
        // Shots need this: without it the sight check refuses, as the first shot in
        // ShootTargetChecksRoomClassRangeChanceAndSight shows.
        bound.host.SetVisibility(
            [](int32_t, int32_t, const Vertex3&, int32_t, uint32_t) { return true; });
    }

    // Commands come back in the order they were sent, counted from the start of the test or the
    // last ClearCommands. The pointers lead to commands the host keeps.
    std::vector<const CAIStanceCmd*> Stances() {
        return bound.host.CommandsOf<CAIStanceCmd>(NPC_STANCE_CMD);
    }
    std::vector<const CAIShootCmd*> Shots() {
        return bound.host.CommandsOf<CAIShootCmd>(NPC_SHOOT_CMD);
    }
    std::vector<const CAIMoveCmd*> Moves() {
        return bound.host.CommandsOf<CAIMoveCmd>(NPC_MOVE_CMD);
    }
    std::vector<const CAICallbackRequest*> Requests() {
        return bound.host.CommandsOf<CAICallbackRequest>(NPC_REQUEST_CALLBACK);
    }

    // Declared before the AI, so it is already listening while the AI is built and still there
    // when the AI is torn down.
    ScopedTrace trace;
    BoundAI bound;
};

// ---- Intake ----

TEST_F(ControlAITest, UnlistedKindsAndUnknownNPCsAreReleased) {
    for (const int32_t kind : {10, 30}) {
        // The trace is cleared for each kind; otherwise the text left by kind 10 would satisfy the
        // check for kind 30.
        trace->Clear();
        Control().ReceiveMessage(std::make_unique<OtherMsg>(kind));
        EXPECT_TRUE(trace->Contains("ControlAI::ReceiveMessage() NPC was NULL \n\n"));
    }
    // No record has id 55. Each of these kinds needs one, so none reaches the queue.
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 55, Vertex3(1, 1, 0)));
    Control().ReceiveMessage(std::make_unique<CAIBrokenMsg>(0, 55, 1));
    Control().ReceiveMessage(std::make_unique<CAITroopStatusMsg>(0, 55, CharacterState(), 1));
    Control().ReceiveMessage(std::make_unique<CAIShotAtMsg>(0, 55, 1));
    EXPECT_TRUE(trace->Contains("msg=NPC_BROKEN received for NULL npc=55"));
    EXPECT_TRUE(trace->Contains("msg=NPC_STATUS received for NULL npc=55"));
    EXPECT_TRUE(Queue().IsEmpty());
}

TEST_F(ControlAITest, PlainKindsGoOnToCommandAI) {
    Control().ReceiveMessage(std::make_unique<CAIMissionStart>(0, "default.lev"));
    Control().ReceiveMessage(std::make_unique<CAIDeleteNodesMsg>(0));
    Control().ReceiveMessage(std::make_unique<CAITimeToggleMsg>(0, true));
    // No record was added to the map, yet all three messages are in the queue: these kinds go on
    // without an NPC.
    EXPECT_EQ(Queue().Size(), 3);
    EXPECT_TRUE(
        trace->Contains("ControlAI::ReceiveMessage() msg=NPC_TIME_TOGGLE ClockTicking() is 1"));
    EXPECT_TRUE(trace->Contains(
        "ControlAI::SendMsgToCmdAI() NPC_MISSION_START message placed in shared queue"));
}

TEST_F(ControlAITest, ArrivalDuringMissionSetUpOnlyRefreshesThePlace) {
    Control().m_bMissionSetUp = true;
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    // The game reports (4, 5) in room 2 while the message says (4, 4). The record follows the
    // game, and m_vxLastArrive stays unset because the arrival itself is not processed.
    bound.host.GetObject(5).position = Vertex3(4, 5, 0);
    bound.host.GetObject(5).room = 2;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(4, 4, 0)));
    EXPECT_TRUE(Queue().IsEmpty());
    EXPECT_EQ(npc.m_lRoom, 2);
    EXPECT_EQ(npc.m_vxLoc, Vertex3(4, 5, 0));
    EXPECT_EQ(npc.m_vxLastArrive, kNoPosition);
}

TEST_F(ControlAITest, ArrivalUpdatesTheRecordAndRunsTheStep) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    bound.host.GetObject(5).position = Vertex3(3, 3, 0);
    // The message's point (3, 2) goes to m_vxLastArrive and the game's point (3, 3) to m_vxLoc,
    // while the former place moves to m_vxOldLoc.
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(3, 2, 0)));
    EXPECT_EQ(npc.m_vxOldLoc, Vertex3(0, 0, 0));
    EXPECT_EQ(npc.m_vxLastArrive, Vertex3(3, 2, 0));
    EXPECT_EQ(npc.m_vxLoc, Vertex3(3, 3, 0));  // the game's position wins
    EXPECT_EQ(npc.m_spSpeed, NPC_SPEED_STOPPED);
    // MOVERUN without a path hands the arrival on.
    ASSERT_EQ(Queue().Size(), 1);
    EXPECT_EQ(Queue().Pop()->GetType(), NPC_ARRIVED);
}

TEST_F(ControlAITest, DuplicateArrivalIsAbsorbedOnlyWhileStandingStill) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(3, 3, 0));
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(3, 3, 0)));
    ASSERT_EQ(Queue().Size(), 1);
    // The first arrival is taken out, so that the empty queue below speaks for the second one
    // alone.
    Queue().Clear();
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(3, 3, 0)));
    EXPECT_TRUE(trace->Contains("DUPLICATE msg=NPC_ARRIVED for NPC 5"));
    EXPECT_TRUE(Queue().IsEmpty());
    // The same point while the NPC still moves counts as a new arrival.
    npc.m_spSpeed = NPC_SPEED_MOVE;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(3, 3, 0)));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, ArrivalInAnotherRoomResetsRoomCostAndSharesKnowledge) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    NPCPlayer& mate = AddNPC(6, 50, 1, Vertex3(9, 9, 0));
    // Cost room and cost are given values other than 0, so that the reset on entering room 2 can
    // be seen.
    npc.m_lCostRoom = 4;
    npc.m_iRoomCost = 70;
    bound.host.GetObject(5).room = 2;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(1, 1, 0)));
    EXPECT_EQ(npc.m_lLastRoom, 1);
    EXPECT_EQ(npc.m_lRoom, 2);
    EXPECT_EQ(npc.m_lCostRoom, 0);
    EXPECT_EQ(npc.m_iRoomCost, 0);
    // The mate is still in room 1 and got no message; it learns of room 2 through the arrival of
    // NPC 5.
    ASSERT_NE(mate.m_roomKnown.Find(2), nullptr);

    // Within one room neither happens.
    npc.m_lCostRoom = 4;
    // The point differs from the last one, (1, 1), so this is not absorbed as a duplicate. The
    // game still reports room 2, hence no room change and the 4 stays.
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(2, 1, 0)));
    EXPECT_EQ(npc.m_lCostRoom, 4);
}

TEST_F(ControlAITest, PlayerVisibleSetsStateOnceAndRunsTheStep) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    AddNPC(8, 100, 1, Vertex3(50, 0, 0));
    // The spotter is 8 and the one seen is 5: the flags go on the record of NPC 5.
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, true, 8, 5));
    EXPECT_TRUE(npc.HasState(NPC_VISIBLE_STATE | NPC_SEEN_STATE));
    EXPECT_EQ(Queue().Size(), 1);  // the step handed it on
    Queue().Clear();
    // The visible flag is already set, so nothing changes and the message is released without a
    // step.
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, true, 8, 5));
    EXPECT_TRUE(Queue().IsEmpty());
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, false, 8, 5));
    EXPECT_FALSE(npc.HasState(NPC_VISIBLE_STATE));
    // Losing sight clears only the visible flag. The seen flag stays, since the NPC has been
    // spotted once.
    EXPECT_TRUE(npc.HasState(NPC_SEEN_STATE));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, PlayerVisibleBetweenTeamMatesOrCaptivesIsReleased) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    AddNPC(6, 50, 1, Vertex3(5, 0, 0));
    NPCPlayer& captive = AddNPC(7, 100, 1, Vertex3(5, 0, 0));
    captive.m_dwState |= NPC_CAPTURED_STATE;
    // Three spotters that must not count: a team mate, a captive of the other team and an id
    // without a record. The flags stay off and no step runs.
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, true, 6, 5));
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, true, 7, 5));
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, true, 99, 5));
    EXPECT_FALSE(npc.HasState(NPC_VISIBLE_STATE | NPC_SEEN_STATE));
    EXPECT_TRUE(Queue().IsEmpty());
    EXPECT_TRUE(trace->Contains("same team or captive spotting"));
    EXPECT_TRUE(trace->Contains("Spotter NPC 99 - player NOT FOUND"));
}

TEST_F(ControlAITest, KilledMarksDeadForwardsTeamsAndTracesDuplicates) {
    NPCPlayer& object = AddNPC(5, 0, 1, Vertex3(0, 0, 0));
    NPCPlayer& soldier = AddNPC(6, 50, 1, Vertex3(0, 0, 0));
    Control().ReceiveMessage(std::make_unique<CAIKilledMsg>(0, 5, 1));
    EXPECT_TRUE(object.HasState(NPC_DEAD_STATE));
    // A dead record of team 0 is marked but not reported to Command AI. The soldier of team 50
    // below is.
    EXPECT_TRUE(Queue().IsEmpty());
    Control().ReceiveMessage(std::make_unique<CAIKilledMsg>(0, 6, 1));
    EXPECT_TRUE(soldier.HasState(NPC_DEAD_STATE));
    EXPECT_EQ(Queue().Size(), 1);
    // The soldier already has the dead state, so the second message is only traced and the queue
    // stays at one.
    Control().ReceiveMessage(std::make_unique<CAIKilledMsg>(0, 6, 1));
    EXPECT_TRUE(trace->Contains("msg=NPC_KILLED duplicate received for npc=6"));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, BlockedIsReleasedWhileCommandAIHandlesItAndWhenAlreadyQueued) {
    AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_PURSUE);
    // While this names the NPC, a block for it is dropped at intake. Setting it to 0 lets the next
    // one through.
    Control().m_iBlockedNPC = 5;
    Control().ReceiveMessage(std::make_unique<CAIBlockedMsg>(0, 5, 0, Vertex3(1, 0, 0)));
    EXPECT_TRUE(Queue().IsEmpty());
    Control().m_iBlockedNPC = 0;
    Control().ReceiveMessage(std::make_unique<CAIBlockedMsg>(0, 5, 0, Vertex3(1, 0, 0)));
    EXPECT_EQ(Queue().Size(), 1);
    // The pursue step ends in the tail, which drops a second block of the same NPC.
    Control().ReceiveMessage(std::make_unique<CAIBlockedMsg>(0, 5, 0, Vertex3(2, 0, 0)));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, BumpedMovesTheBumperAndStepsTheBumped) {
    AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_PURSUE);
    NPCPlayer& bumper = AddNPC(6, 50, 1, Vertex3(0, 0, 0));
    // NPC 5 was bumped by 6. The place in the message belongs to the bumper, so it goes into the
    // record of 6, while the step runs for 5 and hands the message on.
    Control().ReceiveMessage(std::make_unique<CAIBumpedMsg>(0, 5, 6, Vertex3(7, 7, 0)));
    EXPECT_EQ(bumper.m_vxLoc, Vertex3(7, 7, 0));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, CreateReKeysAndKeepsTheRecordWhenTheIdIsTaken) {
    // Records not yet created in the game have provisional ids at the bottom of the int32_t range.
    // The game's answer names the old id and the new one, and the record moves to the new key.
    AddNPC(INT32_MIN, 50, 1, Vertex3(0, 0, 0));
    AddNPC(INT32_MIN + 1, 50, 1, Vertex3(0, 0, 0));
    AddNPC(40, 50, 1, Vertex3(0, 0, 0));
    NPCMap& map = bound.ai->GetNPCMap();
    Control().ReceiveMessage(std::make_unique<CAICreateMsg>(0, INT32_MIN, 30, nullptr));
    ASSERT_NE(map.Find(30, true), nullptr);
    EXPECT_EQ(map.Find(30, true)->m_iID, 30);
    EXPECT_EQ(map.Find(INT32_MIN, true), nullptr);
    // The game's id is taken: the record stays under its provisional id.
    Control().ReceiveMessage(std::make_unique<CAICreateMsg>(0, INT32_MIN + 1, 40, nullptr));
    ASSERT_NE(map.Find(INT32_MIN + 1, true), nullptr);
    EXPECT_TRUE(trace->Contains("new id 40 is taken"));
    // Unknown objects are forwarded too.
    Control().ReceiveMessage(std::make_unique<CAICreateMsg>(0, 0, 77, nullptr));
    EXPECT_TRUE(trace->Contains("msg=NPC_CREATE for NULL NPC new=77"));
    // All three answers went on to Command AI: the renamed record, the one whose new id was taken
    // and the object without a record.
    EXPECT_EQ(Queue().Size(), 3);
}

TEST_F(ControlAITest, DamagedTakesTheGameState) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_DUMMY);
    FakeGameHost::Object& object = bound.host.GetObject(5);
    // Fractions are cut off, not rounded: 45.7 becomes 45 and 12.9 becomes 12. The damage of 10 in
    // the message is not subtracted, because the game's health already stands for the result.
    object.health = 45.7f;
    object.morale = 12.9f;
    object.speed = 2;
    Control().ReceiveMessage(std::make_unique<CAIDamagedMsg>(0, 5, 10, 0, 0));
    EXPECT_EQ(npc.m_ucHealth, 45);
    EXPECT_EQ(npc.m_ucMorale, 12);
    EXPECT_EQ(npc.m_spSpeed, 2);
    EXPECT_TRUE(Queue().IsEmpty());  // the dummy step releases it
}

TEST_F(ControlAITest, PanickingNPCMovesWhateverItsTask) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_DUMMY);
    // A dummy task alone would release the message, as in the test before. The panic state sends
    // the NPC through the moving step instead, which hands the arrival on.
    npc.m_dwState |= NPC_PANIC_STATE;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(1, 0, 0)));
    EXPECT_TRUE(trace->Contains("ControlAI::DoNPCmoving() NPC 5 Goal 99 Task 9999"));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, TasksWithoutStepSwallowArrivals) {
    // The casts give the list one element type; enumerators mixed with a plain 0 would not deduce.
    // Task 0 stands for an NPC without a task.
    for (const int32_t task : {int32_t{NPC_TASK_SEARCH}, int32_t{NPC_TASK_TARGETS}, int32_t{0}}) {
        // Each task gets its own id, so a record left by one pass does not meet the next.
        NPCPlayer& npc = AddNPC(100 + task, 50, 1, Vertex3(0, 0, 0), task);
        Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, npc.m_iID, Vertex3(1, 0, 0)));
    }
    EXPECT_TRUE(Queue().IsEmpty());
}

// ---- Stance and shooting ----

TEST_F(ControlAITest, StanceCommandsAndTheirLimits) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    Control().DoNPCstance(npc, NPC_STANCE_KNEEL);
    ASSERT_EQ(Stances().size(), 1u);
    EXPECT_EQ(Stances()[0]->GetTime(), kNow + 50);
    EXPECT_EQ(Stances()[0]->GetStance(), NPC_STANCE_KNEEL);
    EXPECT_EQ(npc.m_iStance, NPC_STANCE_KNEEL);

    // With overwatch off, going prone is refused and the count stays at 1, but standing up is
    // still sent.
    Control().m_bAllowOverwatch = false;
    Control().DoNPCstance(npc, NPC_STANCE_PRONE);
    EXPECT_EQ(Stances().size(), 1u);
    Control().DoNPCstance(npc, NPC_STANCE_STAND);
    EXPECT_EQ(Stances().size(), 2u);

    // No command goes to a character under the player's control, not even the stance that was sent
    // just before.
    npc.m_ucControl = 0;  // the player's character
    Control().DoNPCstance(npc, NPC_STANCE_STAND);
    EXPECT_EQ(Stances().size(), 2u);
}

TEST_F(ControlAITest, ShootTargetChecksRoomClassRangeChanceAndSight) {
    NPCPlayer& shooter = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    NPCPlayer& target = AddNPC(8, 100, 1, Vertex3(10, 0, 0));
    // With a range of 20 the steps below fall on either side of its limits: 10 is half of it, 15
    // is beyond half, and 21 is out of reach.
    shooter.m_weaponList.Find(1)->m_iRange = 20;

    // Not in sight.
    EXPECT_FALSE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_TRUE(trace->Contains("pCheckVisible FAILED"));
    EveryoneSeesEveryone();

    // Within half the range: no draw, a shot at now + 50.
    const uint16_t seed = shooter.m_usSeed;
    EXPECT_TRUE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_EQ(shooter.m_usSeed, seed);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0]->GetTime(), kNow + 50);
    EXPECT_EQ(Shots()[0]->GetTargetID(), 8);
    EXPECT_EQ(shooter.m_iShootTarget, 8);
    EXPECT_TRUE(shooter.HasState(NPC_ENGAGED_STATE));

    // Beyond half the range a draw decides; seed 0 draws 10 of 0..20, more than 20 - 15.
    target.m_vxLoc = Vertex3(15, 0, 0);
    // The limit here is 20 - 15 = 5, so the draw of 10 misses. The seed moves on even though no
    // shot is sent.
    shooter.m_usSeed = 0;
    EXPECT_FALSE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_EQ(shooter.m_usSeed, 0x82B1);
    EXPECT_TRUE(trace->Contains("long range 20/15 chance FAILED"));

    target.m_vxLoc = Vertex3(21, 0, 0);
    EXPECT_FALSE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_TRUE(trace->Contains("weapon range 20 FAILED to reach target at 21"));

    // The target is still at 21, so each trace shows which check comes first: the room is refused
    // before the class, and the class before the range.
    target.m_lRoom = 2;
    shooter.m_ucClassID = 9;
    EXPECT_FALSE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_TRUE(trace->Contains("can't shoot, not in target room"));
    target.m_lRoom = 1;
    EXPECT_FALSE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_TRUE(trace->Contains("can't shoot, is civilian"));

    // For the player's character the call reports success without sending a command: the count
    // stays at 1, despite the civilian class and the distance of 21.
    shooter.m_ucControl = 0;
    EXPECT_TRUE(Control().DoNPCShootTarget(shooter, target));
    EXPECT_EQ(Shots().size(), 1u);
}

TEST_F(ControlAITest, ShootChoosesTargetsAndHonoursMeleeReach) {
    EveryoneSeesEveryone();
    NPCPlayer& shooter = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    NPCPlayer& enemy = AddNPC(8, 100, 1, Vertex3(3, 0, 0));
    shooter.m_weaponList.Find(1)->m_iRange = 10;  // a melee weapon (1 to 12)

    // Exactly 3 is still in reach; 3.5 just below is not, although the weapon's range of 10 would
    // cover it. The result is the id shot at, or 0 for none.
    EXPECT_EQ(Control().DoNPCShoot(shooter, nullptr), 8);  // exactly 3 widths away
    enemy.m_vxLoc = Vertex3(3.5f, 0, 0);
    EXPECT_EQ(Control().DoNPCShoot(shooter, nullptr), 0);
    EXPECT_TRUE(trace->Contains("can't shoot at 8 melee range FAILED"));
    enemy.m_ucClassID = 20;  // objects are shot at any distance
    enemy.m_vxLoc = Vertex3(0, 9, 0);
    EXPECT_EQ(Control().DoNPCShoot(shooter, nullptr), 8);

    // A damage by a team mate: the target is chosen afresh, and with no enemy there is none.
    NPCPlayer& mate = AddNPC(6, 50, 1, Vertex3(1, 0, 0));
    enemy.m_dwState |= NPC_DEAD_STATE;
    // The last argument names who did the damage. Being a team mate, NPC 6 is not shot back at,
    // and the dead enemy is no choice either.
    const CAIDamagedMsg damage(0, 5, 3, 0, mate.m_iID);
    EXPECT_EQ(Control().DoNPCShoot(shooter, &damage), 0);
    // The target from the last successful shot was 8, and it is reset when none is found.
    EXPECT_EQ(shooter.m_iShootTarget, 0);
    EXPECT_TRUE(trace->Contains("ControlAI::DoNPCshoot() NPC 5 found no target \n"));
}

// ---- Step routines ----

TEST_F(ControlAITest, MovingLegSendsStanceAndMoveAndReleasesTheArrival) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_BOUNDING);
    npc.m_iStance = NPC_STANCE_KNEEL;
    auto path = std::make_unique<Vertex3[]>(2);
    path[0] = Vertex3(0, 0, 0);
    path[1] = Vertex3(10, 0, 0);
    // The path now belongs to the record. Its first point is where the NPC stands, so the arrival
    // there starts the leg to the second.
    npc.SetPath(std::move(path), 2);
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(0, 0, 0)));
    // Stand, then kneel (not in the outside room), both at now + 50, then the move at now + 100.
    ASSERT_EQ(Stances().size(), 2u);
    EXPECT_EQ(Stances()[0]->GetStance(), NPC_STANCE_STAND);
    EXPECT_EQ(Stances()[1]->GetStance(), NPC_STANCE_KNEEL);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0]->GetTime(), kNow + 100);
    EXPECT_EQ(Moves()[0]->GetDestination(), Vertex3(10, 0, 0));
    // The heading is the leg itself, from (0, 0, 0) to (10, 0, 0).
    EXPECT_EQ(npc.m_vxHeading, Vertex3(10, 0, 0));
    EXPECT_EQ(npc.m_spSpeed, NPC_SPEED_MOVE);
    // The arrival is used up by starting the leg; the queue gets one only when the path has no
    // further point.
    EXPECT_TRUE(Queue().IsEmpty());

    // At the end of the path: kneel stays, the arrival goes on.
    bound.host.GetObject(5).position = Vertex3(10, 0, 0);
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(10, 0, 0)));
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, AtTheEndOfThePathOnlyBoundingAndOverwatchGoDown) {
    // Room 2 becomes the outside room, which is what turns the kneel of the bounding NPC in room 1
    // into prone for the one in room 2.
    Control().m_lOutsideRoom = 2;
    const struct {
        const char* what;
        int32_t task;
        int32_t room;
        uint32_t state;
        int32_t stance;
    } cases[] = {
        {"bounding inside", NPC_TASK_BOUNDING, 1, 0, NPC_STANCE_KNEEL},
        {"bounding outside", NPC_TASK_BOUNDING, 2, 0, NPC_STANCE_PRONE},
        {"panicking overwatcher", NPC_TASK_OVERWATCH, 1, NPC_PANIC_STATE, NPC_STANCE_KNEEL},
        // Every other task keeps its stance.
        {"runner", NPC_TASK_MOVERUN, 1, 0, NPC_STANCE_STAND},
        {"escort", NPC_TASK_ESCORT, 1, 0, NPC_STANCE_STAND},
        {"capturer", NPC_TASK_CAPTURE, 1, 0, NPC_STANCE_STAND},
        {"flocking captive", NPC_TASK_FLOCKING, 1, 0, NPC_STANCE_STAND},
        {"panicking runner", NPC_TASK_MOVERUN, 1, NPC_PANIC_STATE, NPC_STANCE_STAND},
    };
    int32_t id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ids start at 21 and go up with each case, so every case has a fresh record with no path
        // or arrival left over.
        NPCPlayer& npc = AddNPC(++id, 50, c.room, Vertex3(0, 0, 0), c.task);
        npc.m_dwState |= c.state;
        npc.m_iStance = NPC_STANCE_STAND;
        auto path = std::make_unique<Vertex3[]>(2);
        path[0] = Vertex3(0, 0, 0);
        path[1] = Vertex3(10, 0, 0);
        npc.SetPath(std::move(path), 2);
        // The first arrival starts the leg and the second, at its far point, finds the path used
        // up. Only the stance after the second one is checked.
        Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, id, Vertex3(0, 0, 0)));
        bound.host.GetObject(id).position = Vertex3(10, 0, 0);
        npc.m_vxLoc = Vertex3(10, 0, 0);
        Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, id, Vertex3(10, 0, 0)));
        EXPECT_EQ(npc.m_iStance, c.stance);
    }
}

TEST_F(ControlAITest, StealthEmptyLegStillSetsSpeedAndHeading) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(2, 0, 0), NPC_TASK_MOVESTEALTH);
    auto path = std::make_unique<Vertex3[]>(1);
    path[0] = Vertex3(2, 0, 0);
    npc.SetPath(std::move(path), 1);
    // A cost other than 0, so that its reset can be seen.
    npc.m_iPathCost = 30;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(2, 0, 0)));
    // The only point of the path is where the NPC already stands. There is nothing to walk, so no
    // game arrival would follow, and this one goes on to Command AI.
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(npc.m_spSpeed, NPC_SPEED_MOVE);
    EXPECT_EQ(npc.m_iPathCost, 0);
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(ControlAITest, MoveShootWaitsThenPingsAtTheWakeUp) {
    EveryoneSeesEveryone();
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_SHOOTCOVER);
    AddNPC(8, 100, 1, Vertex3(3, 0, 0));
    npc.m_dwState |= NPC_VISIBLE_STATE;
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(0, 0, 0)));
    EXPECT_TRUE(Queue().IsEmpty());
    EXPECT_EQ(npc.m_iStance, NPC_STANCE_KNEEL);
    EXPECT_EQ(Shots().size(), 1u);
    // The wait has a random length, so only its limits are checked: 500 to 1000 ms from now. The
    // timed request must fall due at that very time.
    EXPECT_GE(npc.m_dwTime, kNow + 500);
    EXPECT_LE(npc.m_dwTime, kNow + 1000);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0]->GetFireTime(), npc.m_dwTime);

    // While it waits, a visibility message is released.
    Control().ReceiveMessage(std::make_unique<CAIPlayerVisibleMsg>(0, false, 8, 5));
    EXPECT_TRUE(Queue().IsEmpty());

    // The clock jumps to the wake-up time itself, whatever was drawn. Firing clears the wait and
    // queues a ping, stamped 100 ms later, that stands in for an arrival.
    bound.host.SetTime(npc.m_dwTime);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(npc.m_dwTime, 0u);
    ASSERT_EQ(Queue().Size(), 1);  // the ping
    auto ping = Queue().Pop();
    EXPECT_EQ(ping->GetType(), NPC_ARRIVED);
    EXPECT_EQ(ping->GetTime(), bound.host.Now() + 100);
}

TEST_F(ControlAITest, HitAndRunUsesUpItsHits) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_HITRUN);
    auto task = std::make_unique<NPCTask>(NPC_TASK_HITRUN, 99, 1, 1);
    // Argument 0 counts the hits left. Each handled arrival takes one off, from 2 to 0, and the
    // one after that is passed on.
    task->SetArg(0, 2);
    NPCTask* hitRun = task.get();
    npc.m_taskList.Add(task);
    for (int step = 0; step < 2; ++step) {
        // Ends the wait left by the pass before, so that the next arrival is handled and not held
        // back.
        npc.m_dwTime = 0;
        Control().ReceiveMessage(
            std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(static_cast<float>(step), 0, 0)));
        EXPECT_TRUE(Queue().IsEmpty());
        EXPECT_NE(npc.m_dwTime, 0u);
    }
    EXPECT_EQ(hitRun->GetArg(0), 0);
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(5, 0, 0)));
    // With no hits left the step no longer waits: the wake-up time is back to 0 and Command AI
    // gets the arrival.
    EXPECT_EQ(npc.m_dwTime, 0u);
    EXPECT_EQ(Queue().Size(), 1);
}

struct SupportCase {
    int32_t task;
    int32_t expectedKind;  // command sent to the game, 0 for none
    int queued;            // repair notices queued for Command AI
};

// Takes over the whole fixture and runs the same scene once for each kind of support, so
// differences between the kinds come from the table only.
class SupportStepTest : public ControlAITest, public testing::WithParamInterface<SupportCase> {};

TEST_P(SupportStepTest, HelpsThePatientAtTheMeetingPoint) {
    const SupportCase c = GetParam();
    NPCPlayer& helper = AddNPC(5, 50, 1, Vertex3(11, 10, 0), c.task);
    NPCPlayer& patient = AddNPC(6, 50, 1, Vertex3(13, 10, 0));
    // The patient has every ailment at once. That shows what each kind cures, and that the waiting
    // state ends for all of them.
    patient.m_dwState |= NPC_BROKEN_STATE | NPC_PANIC_STATE | NPC_WAITING_STATE;
    patient.m_ucHealth = 40;
    auto task = std::make_unique<NPCTask>(static_cast<uint32_t>(c.task), 99, 6, 6);
    // Argument 0 is the patient and arguments 3 to 5 are the meeting point, here (10, 10, 0). The
    // helper at (11, 10) is 1 away from it in x.
    task->SetArg(0, 6);
    task->SetArg(3, 10);
    task->SetArg(4, 10);
    NPCTask* support = task.get();
    helper.m_taskList.Add(task);
    // The supporter stands on the edge of the meeting box (width 1 each way).
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(11, 10, 0)));

    if (c.expectedKind != 0) {
        // Read as the base class, because the kind of command differs from case to case and only
        // the number sent matters.
        EXPECT_EQ(bound.host.CommandsOf<CAICommand>(c.expectedKind).size(), 1u);
    }
    // Only a rally lifts broken and panic, and only a repair brings the health from 40 to 99.
    if (c.task == NPC_TASK_RALLY) {
        EXPECT_FALSE(patient.HasState(NPC_BROKEN_STATE | NPC_PANIC_STATE));
        EXPECT_EQ(patient.m_dwTime, kNow);
    }
    if (c.task == NPC_TASK_REPAIR) {
        EXPECT_EQ(patient.m_ucHealth, 99);
    }
    EXPECT_FALSE(patient.HasState(NPC_WAITING_STATE));
    // Patient and meeting point are wiped, so a later arrival does not give the same help again.
    EXPECT_EQ(support->GetArg(0), 0);
    EXPECT_EQ(support->GetArg(3), 0);
    int repairs = 0;
    int arrivals = 0;
    // Pop returns an empty pointer when the queue has run dry, which ends the loop. Each
    // comparison adds 0 or 1.
    while (auto m = Queue().Pop()) {
        repairs += m->GetType() == NPC_REPAIR_CMD;
        arrivals += m->GetType() == NPC_ARRIVED;
    }
    EXPECT_EQ(repairs, c.queued);
    EXPECT_EQ(arrivals, 2);  // the patient's ping and the supporter's own arrival
}

INSTANTIATE_TEST_SUITE_P(Kinds, SupportStepTest,
                         testing::Values(SupportCase{NPC_TASK_RALLY, NPC_RALLY_CMD, 0},
                                         SupportCase{NPC_TASK_REPAIR, NPC_REPAIR_CMD, 0},
                                         SupportCase{NPC_TASK_RELOAD, 0, 1},
                                         SupportCase{NPC_TASK_SUPPORT, 0, 0}));

TEST_F(ControlAITest, SupportWithoutMeetingPointOrTooFarDoesNothing) {
    NPCPlayer& helper = AddNPC(5, 50, 1, Vertex3(10, 10, 0), NPC_TASK_REPAIR);
    NPCPlayer& patient = AddNPC(6, 50, 1, Vertex3(10, 10, 0));
    patient.m_ucHealth = 40;
    // Only four arguments are in use and none of the meeting point is filled in, so the helper
    // does nothing although it stands on the patient.
    auto task = std::make_unique<NPCTask>(NPC_TASK_REPAIR, 99, 4, 6);
    task->SetArg(0, 6);
    helper.m_taskList.Add(task);
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(10, 10, 0)));
    EXPECT_EQ(Queue().Size(), 1);
    EXPECT_EQ(patient.m_ucHealth, 40);

    // A patient farther than 5 x the widths' sum: no command, no reset.
    NPCTask* support = helper.m_taskList.Find(99, NPC_TASK_REPAIR);
    // Now the meeting point counts, and the helper is standing on it. What holds it back is the
    // patient, 20 away in the game where 5 x (1 + 1) = 10 is the limit.
    support->m_iUsed = 6;
    support->SetArg(3, 10);
    support->SetArg(4, 10);
    bound.host.GetObject(6).position = Vertex3(30, 10, 0);
    Control().DoNPCrallyrepair(helper, *support);
    EXPECT_TRUE(bound.host.CommandsOf<CAIRepairCmd>(NPC_REPAIR_CMD).empty());
    // The patient's id is still there, so the task stays open for a later try.
    EXPECT_EQ(support->GetArg(0), 6);
}

// ---- Steps over a nav net ----

TEST_F(ControlAITest, DamagedPatrollerDodgesToAReachableNeighbour) {
    NavNet net(bound.host);
    net.Grid(1, 3, 3, 10.0f);
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(10, 10, 0), NPC_TASK_PATROL);
    Control().ReceiveMessage(std::make_unique<CAIDamagedMsg>(0, 5, 10, 0, 0));
    ASSERT_EQ(Stances().size(), 1u);
    EXPECT_EQ(Stances()[0]->GetStance(), NPC_STANCE_PRONE);
    ASSERT_EQ(Moves().size(), 1u);
    const Vertex3 dodge = Moves()[0]->GetDestination();
    // Which neighbour is picked is left open; one grid step of 10 from the old place is what
    // counts.
    EXPECT_EQ(dodge.Distance(Vertex3(10, 10, 0)), 10.0f);
    EXPECT_EQ(npc.m_vxNextNode, dodge);
    EXPECT_EQ(npc.m_vxLastLoc, Vertex3(10, 10, 0));
    // Unlike an ordinary leg, the dodge does not use up the message: the damage also goes on to
    // Command AI.
    EXPECT_EQ(Queue().Size(), 1);
    EXPECT_TRUE(net.AllAtRest());
}

TEST_F(ControlAITest, SupporterWalksTowardsTheMeetingPoint) {
    NavNet net(bound.host);
    net.Line(1, 5, 10.0f);
    NPCPlayer& helper = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_REPAIR);
    AddNPC(6, 50, 1, Vertex3(40, 0, 0));
    auto task = std::make_unique<NPCTask>(NPC_TASK_REPAIR, 99, 6, 6);
    task->SetArg(0, 6);
    // Only x is written; y and z stay 0, which makes the meeting point (40, 0, 0).
    task->SetArg(3, 40);
    helper.m_taskList.Add(task);
    Control().ReceiveMessage(std::make_unique<CAIArrivedMsg>(0, 5, Vertex3(0, 0, 0)));
    EXPECT_EQ(helper.m_vxDest, Vertex3(40, 0, 0));
    ASSERT_EQ(Moves().size(), 1u);
    // One leg is sent at a time: to the next node at 10, not to the destination at 40. The repair
    // waits until the helper is there.
    EXPECT_EQ(Moves()[0]->GetDestination(), Vertex3(10, 0, 0));
    EXPECT_TRUE(Queue().IsEmpty());  // released after the leg
    EXPECT_TRUE(bound.host.CommandsOf<CAIRepairCmd>(NPC_REPAIR_CMD).empty());
    EXPECT_TRUE(net.AllAtRest());
}

// ---- Pings and timed requests ----

TEST_F(ControlAITest, PingIgnoresMovingNPCsAndDropsDuplicates) {
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    // Speed code 4 counts as moving, so an arrival of its own is still to come and a ping would be
    // one too many. Code 7 counts as standing.
    bound.host.GetObject(5).speed = 4;
    Control().PingNPC(npc);
    EXPECT_TRUE(trace->Contains("ControlAI::PingNPC() NPC 5 ignored NPC still moving"));
    EXPECT_TRUE(Queue().IsEmpty());
    bound.host.GetObject(5).speed = 7;
    bound.host.GetObject(5).position = Vertex3(2, 2, 0);
    Control().PingNPC(npc);
    Control().PingNPC(npc);
    ASSERT_EQ(Queue().Size(), 1);
    const auto ping = Queue().Pop();
    EXPECT_EQ(ping->GetTime(), kNow + 100);
    // The ping carries the game's place (2, 2), not the (0, 0) that the record was made with.
    EXPECT_EQ(static_cast<const CAIArrivedMsg&>(*ping).GetVertex(), Vertex3(2, 2, 0));
}

TEST_F(ControlAITest, PingCallBackFiresAfterTheDelayAndNotAfterStop) {
    AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    Control().SetNPCPingCallBack(5, 300);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0]->GetTime(), kNow);
    EXPECT_EQ(Requests()[0]->GetFireTime(), kNow + 300);
    // One millisecond early nothing fires; at exactly 300 it does.
    bound.host.SetTime(kNow + 299);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 0);
    bound.host.SetTime(kNow + 300);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(Queue().Size(), 1);

    // Once a stop is requested no new timed request is made, so none can come due after the end of
    // the run.
    bound.ai->RequestStop();
    Control().SetNPCPingCallBack(5, 300);
    EXPECT_EQ(bound.host.PendingCallbacks(), 0);
}

// Fault: each look at an NPC that asked to be pinged again asked for one more ping beside those
// already coming, so every arrival from elsewhere started one more endless chain of pings: a
// soldier waiting at a doorway handled hundreds of arrivals a minute. A ping already due by then
// covers the request.
TEST_F(ControlAITest, APingAlreadyDueByThenCoversAPingRequest) {
    struct Case {
        const char* name;
        int32_t npc;
        uint32_t delayMs;
        uint32_t elapsedMs;  // game time passed since the ping of NPC 5 due in 500 ms was asked
        bool requested;
    };
    // The first ping is due at 500. A request for 1000 or for 500 is covered by it, one for 200 is
    // not. After 600 ms it should have fired but has not, so it covers nothing.
    const Case cases[] = {
        {"due later than it", 5, 1000, 0, false}, {"due as late as it", 5, 500, 0, false},
        {"due sooner than it", 5, 200, 0, true},  {"another NPC", 6, 1000, 0, true},
        {"it is overdue", 5, 1000, 600, true},
    };
    AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    AddNPC(6, 50, 1, Vertex3(10, 0, 0));
    uint32_t start = kNow;
    // The step of 10000 is far longer than the longest delay of 1000, so no ping of an earlier
    // case can still cover a request of this one.
    for (const Case& c : cases) {
        // Each case starts after the requests of the one before were due (and are dropped).
        start += 10000;
        bound.host.ClearCommands();
        bound.host.SetTime(start);
        Control().SetNPCPingCallBack(5, 500);
        bound.host.SetTime(start + c.elapsedMs);
        Control().SetNPCPingCallBack(c.npc, c.delayMs);
        EXPECT_EQ(Requests().size(), c.requested ? 2u : 1u) << c.name;
    }
    bound.host.ClearCommands();
}

TEST_F(ControlAITest, CallbacksNeverCalledAreFreedWithTheLibrary) {
    AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    Control().SetNPCPingCallBack(5, 900);  // dropped below, as a run's end drops it
    Control().SetNPCPingCallBack(5, 300);
    bound.host.SetTime(kNow + 300);
    // Exactly one fires: the request for 300 ms. The older one for 900 ms is still pending, though
    // it was made first.
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(Queue().Size(), 1);
    // The 900 ms request never fires: LeakSanitizer reports its context at exit unless the
    // library keeps and frees it.
    bound.host.ClearCommands();
}

TEST_F(ControlAITest, TrackingThePlayersCharacter) {
    NPCPlayer& hpc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    hpc.m_ucControl = 0;
    hpc.m_vxOldLoc = Vertex3(0, 0, 0);
    FakeGameHost::Object& object = bound.host.GetObject(5);
    object.position = Vertex3(5, 0, 0);
    object.velocity = Vertex3(0.002f, 0, 0);
    // A speed of 0.002 is above the standing limit, so the character counts as moving. The heading
    // is the way from the old place to the new, (5, 0, 0), and no ping is sent.
    Control().SetHPCPositionCallBack(5);
    EXPECT_EQ(hpc.m_spSpeed, NPC_SPEED_MOVE);
    EXPECT_EQ(hpc.m_vxHeading, Vertex3(5, 0, 0));
    EXPECT_TRUE(Queue().IsEmpty());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0]->GetFireTime(), kNow + 1000);

    // Come to rest at a new place (0.001 units per ms counts as standing): pinged.
    object.velocity = Vertex3(0.001f, -0.001f, 0.001f);
    bound.host.SetTime(kNow + 1000);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(hpc.m_spSpeed, NPC_SPEED_STOPPED);
    EXPECT_EQ(hpc.m_vxOldLoc, Vertex3(5, 0, 0));
    EXPECT_EQ(Queue().Size(), 1);
    // Each look asks for the next one, 1000 ms on, so exactly one request is pending while the
    // character lives.
    EXPECT_EQ(bound.host.PendingCallbacks(), 1);

    // A dead character ends the tracking.
    hpc.m_dwState |= NPC_DEAD_STATE;
    bound.host.SetTime(kNow + 2000);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(bound.host.PendingCallbacks(), 0);
}

TEST_F(ControlAITest, ReinforcementsEnterAfterTheirDelayWithTheirObjectType) {
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the callback reads it.
    std::ofstream("Objects.ini") << "[Objects]\nTrooper=SoldierModel\n";
    NPCPlayer& late = AddNPC(INT32_MIN, 50, 3, Vertex3(4, 5, 6));
    late.m_dwState |= NPC_DELAYED_STATE;
    late.m_dwTime = 9000;
    late.m_strObjType = "Trooper";
    late.m_strCallSign = "Bravo";
    // Without the delayed state this record gets no request, which leaves the single one for NPC
    // "Bravo".
    NPCPlayer& now = AddNPC(INT32_MIN + 1, 50, 3, Vertex3(0, 0, 0));
    now.m_dwTime = 0;

    Control().SetReinforcementCallBacks();
    ASSERT_EQ(Requests().size(), 1u);
    // Up to 900 ms are added to the delay of 9000, so the test checks a span. The clock then goes
    // to kNow + 10000, past its end.
    EXPECT_GE(Requests()[0]->GetFireTime(), kNow + 9000);
    EXPECT_LE(Requests()[0]->GetFireTime(), kNow + 9900);

    bound.host.SetTime(kNow + 10000);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    EXPECT_EQ(late.m_dwTime, 0u);
    // The name from the scenario, Trooper, is replaced in the record by the type that the objects
    // file lists for it.
    EXPECT_EQ(late.m_strObjType, "SoldierModel");
    const auto creates = bound.host.CommandsOf<CAICreateCmd>(NPC_CREATE_CMD);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0]->GetTime(), kNow + 10100);
    EXPECT_EQ(creates[0]->GetTypeName(), "SoldierModel");
    EXPECT_EQ(creates[0]->GetControlFlags(), 16);
    EXPECT_EQ(creates[0]->GetCallSign(), "Bravo");
    EXPECT_EQ(creates[0]->GetLocation().GetRoomID(), 3);
    EXPECT_EQ(creates[0]->GetLocation().GetPosition(), Vertex3(4, 5, 6));
}

TEST_F(ControlAITest, ReinforcementWithoutObjectsFileIsTracedAndSkipped) {
    NPCPlayer& late = AddNPC(INT32_MIN, 50, 3, Vertex3(4, 5, 6));
    late.m_dwState |= NPC_DELAYED_STATE;
    late.m_dwTime = 1000;
    Control().SetReinforcementCallBacks();
    bound.host.SetTime(kNow + 5000);
    EXPECT_EQ(bound.host.FireDueCallbacks(), 1);
    // The callback still fires, but without the file no type can be looked up, so nothing is
    // created and the trace names the NPC that was skipped.
    EXPECT_TRUE(bound.host.CommandsOf<CAICreateCmd>(NPC_CREATE_CMD).empty());
    EXPECT_TRUE(trace->Contains("ReinforcementCallBackProc() NPC -2147483648 skipped"));
    EXPECT_TRUE(trace->Contains("Can't open file for input: "));
}

TEST_F(ControlAITest, FormationFollowerSteersToItsStationOrWaitsOnIt) {
    NPCPlayer& leader = AddNPC(5, 50, 1, Vertex3(0, 0, 0), NPC_TASK_FORMATION);
    NPCPlayer& follower = AddNPC(6, 50, 1, Vertex3(0, 0, 0), NPC_TASK_FORMATION);
    follower.m_spSpeed = 4;
    auto task = std::make_unique<NPCTask>(NPC_TASK_FORMATION, 99, 4, 4);
    task->SetArg(0, 6);  // column: slot 1 at (1, -1)
    task->SetArg(1, 6);
    leader.m_taskList.Add(task);
    leader.m_vxLoc = Vertex3(-10, 0, 0);  // heading (10, 0, 0) once the game reports (0, 0, 0)
    bound.host.GetObject(5).width = 2.0f;
    bound.host.GetObject(6).position = Vertex3(-20, 0, 0);

    Control().FormationFollowCallBack(5, 6);
    // Station = leader + 10 x turned (1, -1): side to the left (+y), back ahead (+x).
    const auto follows = bound.host.CommandsOf<CAIFollowCmd>(NPC_FOLLOW_CMD);
    ASSERT_EQ(follows.size(), 1u);
    EXPECT_EQ(follows[0]->GetTime(), kNow + 100);
    // The station is at (10, 10, 0) and the follower at (-20, 0, 0), so the way to go is (30, 10,
    // 0). The direction is sent at full length, not scaled to 1.
    EXPECT_EQ(follows[0]->GetDirection(), Vertex3(30, 10, 0));
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0]->GetFireTime(), kNow + 250);

    // The follower was at least as fast as the leader: one speed code slower.
    EXPECT_EQ(follower.m_spSpeed, 3);

    // On the station: no command, the loop goes on.
    bound.host.ClearCommands();
    // The leader goes from (0, 0) to (10, 0), so its heading is unchanged and the station moves on
    // to (20, 10, 0). The follower is 0.5 off in height, near enough to count as there.
    bound.host.GetObject(5).position = Vertex3(10, 0, 0);
    bound.host.GetObject(6).position = Vertex3(20, 10, 0.5f);
    Control().FormationFollowCallBack(5, 6);
    EXPECT_TRUE(bound.host.CommandsOf<CAIFollowCmd>(NPC_FOLLOW_CMD).empty());
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(follower.m_vxLoc, Vertex3(20, 10, 0.5f));
}

TEST_F(ControlAITest, SquadSupportCallsTheFirstMateOnAnAttack) {
    GoalList& goals = bound.ai->GetGoals();
    auto attack = std::make_unique<NPCGoal>();
    attack->m_iID = 300;
    attack->m_ucType = NPC_GOAL_ATTACK;
    attack->m_iLinkedGoal = 301;
    goals.Add(std::move(attack));
    NPCPlayer& npc = AddNPC(5, 50, 1, Vertex3(0, 0, 0));
    NPCPlayer& mate = AddNPC(6, 50, 1, Vertex3(0, 0, 0));
    // Only the mate is on the attack goal; the NPC that asks stays on goal 99. The call is
    // addressed to 5, names 6 as the caller and carries goal 300 as the x of its vertex.
    mate.m_iGoal = 300;
    EXPECT_TRUE(Control().CallSquadSupport(npc));
    ASSERT_EQ(Queue().Size(), 1);
    // The same call is not queued twice.
    EXPECT_FALSE(Control().CallSquadSupport(npc));
    const auto call = Queue().Pop();
    const auto& cmd = static_cast<const CAICallCmd&>(*call);
    EXPECT_EQ(cmd.GetNPCID(), 5);
    EXPECT_EQ(cmd.GetCallerID(), 6);
    EXPECT_EQ(cmd.GetCallType(), NPC_CALL_ALARM);
    EXPECT_EQ(cmd.GetVertex(), Vertex3(300, 0, 0));
}

TEST_F(ControlAITest, StateFormHasFiveValues) {
    Control().m_bCutLink = true;
    Control().m_lOutsideRoom = 3;
    std::stringstream bytes;
    Control().Save(bytes);
    // Five values of 4 bytes each. A change in number or size alters this form, and Load must read
    // the same values in the same order.
    EXPECT_EQ(bytes.str().size(), 20u);
    // Both members are changed after saving, so the values checked below can only have come from
    // Load.
    Control().m_bCutLink = false;
    Control().m_lOutsideRoom = 0;
    Control().Load(bytes);
    EXPECT_TRUE(Control().m_bCutLink.load());
    EXPECT_EQ(Control().m_lOutsideRoom.load(), 3);
}

}  // namespace
