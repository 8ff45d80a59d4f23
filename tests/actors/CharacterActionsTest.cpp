/*
 * Runs commands and timed events on spawned characters and checks two outlets: the follow-up
 * events they post and the messages they send out. A test sets up a character's state, executes
 * one event through Run at a chosen game time, then takes the posted events out with DrainQueue,
 * which does not execute them. EventsOf and Sent pick out one type. Draining empties the queue, so
 * a later check sees new events alone, while sent messages pile up until sent_ is cleared. Drained
 * events stay in a named local as long as the pointers from EventsOf are in use.
 */
#include "actors/CharacterActions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "actors/Character.h"
#include "actors/MotionEvents.h"
#include "core/CAIGameMessages.h"
#include "stream/BlockReader.h"
#include "tests/actors/CharacterTestFixture.h"

using CharacterActionsTest = CharacterFixture;

// --- Move command ------------------------------------------------------------------------------

TEST_F(CharacterActionsTest, MoveCommandSetsGoalAndModeAndStartsSteering) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    Run(MakeEvent<MoveCommandEvent>(*character, Vertex3(10, 0, 0), 3), 100);
    EXPECT_EQ(character->GetCommandedMoveMode(), 3);
    EXPECT_TRUE(character->GetGoal().IsEqual(Vertex3(10, 0, 0)));
    EXPECT_FALSE(character->IsGoalReported());
    EXPECT_EQ(character->GetState().GetMoveMode(), 4) << "mode 3 runs when standing";
    const auto events = DrainQueue();
    ASSERT_EQ(EventsOf<SetVelocityEvent>(events).size(), 1u) << "steering drives at once";
    EXPECT_EQ(EventsOf<SetVelocityEvent>(events)[0]->GetDueTime(), 100);
}

TEST_F(CharacterActionsTest, MoveCommandToANearGoalStopsAndArrivesAtOnce) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // The goal is about 0.34 away, the root of 0.09 + 0.0225, which already counts as reached.
    // Mode 2 is dropped, no velocity is posted, and the arrival goes through an ArriveEvent
    // instead of being handled in place.
    Run(MakeEvent<MoveCommandEvent>(*character, Vertex3(0.3f, 0.15f, 0), 2), 100);
    EXPECT_EQ(character->GetCommandedMoveMode(), CharacterState::kStopped);
    const auto events = DrainQueue();
    EXPECT_TRUE(EventsOf<SetVelocityEvent>(events).empty());
    ASSERT_EQ(EventsOf<ArriveEvent>(events).size(), 1u);
}

TEST_F(CharacterActionsTest, MoveCommandToADyingOrFiringCharacter) {
    Character* dying = Spawn(Vertex3(0, 0, 0));
    dying->GetState().SetHealthCode(CharacterState::kDying);
    Run(MakeEvent<MoveCommandEvent>(*dying, Vertex3(10, 0, 0), 2), 100);
    EXPECT_TRUE(dying->GetGoal().IsEqual(Vertex3(0, 0, 0))) << "ignored";

    Character* firing = Spawn(Vertex3(0, 0, 0));
    firing->GetState().SetFiringStance(CharacterState::kFiring);
    // Marked first so that the check below means something: a new goal has to clear the mark, or
    // its arrival would go unreported.
    firing->MarkGoalReported();
    Run(MakeEvent<MoveCommandEvent>(*firing, Vertex3(10, 0, 0), 2), 100);
    EXPECT_TRUE(firing->GetGoal().IsEqual(Vertex3(10, 0, 0)));
    EXPECT_FALSE(firing->IsGoalReported());
    EXPECT_EQ(firing->GetCommandedMoveMode(), CharacterState::kStopped) << "no move yet";
    EXPECT_TRUE(DrainQueue().empty());

    // The end of the fire resumes the move towards the stored goal, running.
    Run(MakeEvent<FireEndEvent>(*firing, CharacterState::kNormal), 150);
    EXPECT_EQ(firing->GetState().GetFiringStance(), CharacterState::kNormal);
    const auto events = DrainQueue();
    const auto moves = EventsOf<MoveCommandEvent>(events);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetDueTime(), 150);
    // The resumed move runs with 4, not the 2 first commanded: the firing character kept the goal,
    // but its commanded mode stayed at kStopped.
    EXPECT_EQ(moves[0]->GetMoveCode(), 4);
    EXPECT_TRUE(moves[0]->GetGoal().IsEqual(Vertex3(10, 0, 0)));
}

TEST_F(CharacterActionsTest, EventsForAGoneCharacterDoNothing) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // Both events are made while the character is still in the world, because MakeEvent is given
    // the object itself. After RemoveObject the pointer is not used again.
    auto move = MakeEvent<MoveCommandEvent>(*character, Vertex3(10, 0, 0), 2);
    auto recovery = MakeEvent<HitRecoveryEvent>(*character, 1);
    ASSERT_TRUE(game().Objects().RemoveObject(character->GetId()));
    Run(std::move(move), 100);
    Run(std::move(recovery), 100);
    EXPECT_TRUE(DrainQueue().empty());
}

// --- Shooting ----------------------------------------------------------------------------------

TEST_F(CharacterActionsTest, ShotStopsAndTurnsTheShooterAndEndsTheFireOneMillisecondLater) {
    Character* shooter = Spawn(Vertex3(0, 0, 0));
    Character* target = Spawn(Vertex3(0, 20, 0));
    ASSERT_NE(shooter->GetWeapon(), nullptr);
    Run(MakeEvent<ShootCommandEvent>(shooter->GetId(), target->GetId()), 300);

    EXPECT_EQ(shooter->GetState().GetFiringStance(), CharacterState::kFiring);
    // Facing +y (within the aim's wander and scatter): the x axis points to about -x.
    EXPECT_LT(shooter->GetLocation().matrix.GetXAxis().x, -0.98f);
    const auto events = DrainQueue();
    const auto stops = EventsOf<SetObjectVelocityEvent>(events);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]->GetObjectId(), shooter->GetId());
    EXPECT_EQ(stops[0]->GetVelocity(), Vertex3(0, 0, 0));
    const auto fireEnds = EventsOf<FireEndEvent>(events);
    ASSERT_EQ(fireEnds.size(), 1u);
    EXPECT_EQ(fireEnds[0]->GetDueTime(), 301) << "a fire animation under 2 ms ends at t + 1";
}

TEST_F(CharacterActionsTest, HurtOrMissingShootersDoNotFire) {
    Character* shooter = Spawn(Vertex3(0, 0, 0));
    Character* target = Spawn(Vertex3(0, 20, 0));
    // At health 31 the shooter already refuses. The next two shots fail for another reason: no
    // object has the id 9999, first as shooter, then as target. The one drain below covers the
    // three commands.
    shooter->GetState().SetHealth(31.0f, 0);
    Run(MakeEvent<ShootCommandEvent>(shooter->GetId(), target->GetId()), 300);
    Run(MakeEvent<ShootCommandEvent>(9999, target->GetId()), 300);
    Run(MakeEvent<ShootCommandEvent>(target->GetId(), 9999), 300);
    EXPECT_TRUE(DrainQueue().empty());
    EXPECT_EQ(shooter->GetState().GetFiringStance(), CharacterState::kNormal);
}

TEST_F(CharacterActionsTest, BoltPlacementTakesItsReferenceAxisFromTheShotsRise) {
    const Vertex3 origin(1, 2, 3);
    // The bolt flies along its -y axis, so y is the negated direction. The x axis is y cross a
    // reference, here (0, 1, 0), which gives (1, 0, 0). With the reference (0, 0, 1) of the other
    // shots the product would be zero.
    const Matrix up = LaserBoltPlacement(origin, Vertex3(0, 0, 1));
    EXPECT_TRUE(up.GetYAxis().IsEqual(Vertex3(0, 0, -1)));
    EXPECT_TRUE(up.GetXAxis().IsEqual(Vertex3(0, 0, -1).Cross(Vertex3(0, 1, 0))));
    EXPECT_TRUE(up.GetTranslation().IsEqual(origin));

    // Straight down keeps (0, 0, 1): the x axis degenerates but the bolt still flies along d.
    const Matrix down = LaserBoltPlacement(origin, Vertex3(0, 0, -1));
    EXPECT_TRUE(down.GetXAxis().IsEqual(Vertex3(0, 0, 0)));

    // With the reference (0, 0, 1), y = (-1, 0, 0) gives x = (0, 1, 0), and z = x cross y comes
    // out as (0, 0, 1): a level shot is not rolled.
    const Matrix level = LaserBoltPlacement(origin, Vertex3(1, 0, 0));
    EXPECT_TRUE(level.GetXAxis().IsEqual(Vertex3(0, 1, 0)));
    EXPECT_TRUE(level.GetZAxis().IsEqual(Vertex3(0, 1, 0).Cross(Vertex3(-1, 0, 0))));
}

// --- Stance and rally --------------------------------------------------------------------------

TEST_F(CharacterActionsTest, StanceCommandIsRefusedWithoutPermissionAndRetakesAMove) {
    TroopDesc* stiff = LoadTroop("stiff.rof", "[Info]\nType=Troop\nKneel=no\n");
    Character* character = Spawn(Vertex3(0, 0, 0), stiff);
    Run(MakeEvent<StanceCommandEvent>(*character, CharacterState::kKneel), 10);
    EXPECT_EQ(character->GetState().GetPosture(), CharacterState::kStand);
    EXPECT_TRUE(DrainQueue().empty()) << "not moving: no move";

    // The character is now moving, with speed and mode 4. Kneel=no does not bar lying down, and
    // the changed posture posts the move again with code 4, so that its mode can be worked out
    // anew for the posture.
    character->GetLocation().velocity = Vertex3(0.01f, 0, 0);
    character->GetState().SetMoveMode(4, 10);
    Run(MakeEvent<StanceCommandEvent>(*character, CharacterState::kProne), 20);
    EXPECT_EQ(character->GetState().GetPosture(), CharacterState::kProne);
    const auto events = DrainQueue();
    const auto moves = EventsOf<MoveCommandEvent>(events);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetMoveCode(), 4);
}

TEST_F(CharacterActionsTest, RallyLiftsABrokenComradeUpToItsMaximum) {
    struct Case {
        float morale;
        bool rallied;
        float after;
    };
    // The limit is sharp: 19 is broken and gets rallied, 20 is not and stays at 20. A rally sets
    // morale to the maximum, 50, whether it was 19 or 0.
    for (const Case& c :
         {Case{19.0f, true, 50.0f}, Case{20.0f, false, 20.0f}, Case{0.0f, true, 50.0f}}) {
        SCOPED_TRACE(c.morale);
        sent_.clear();
        Character* leader = Spawn(Vertex3(0, 0, 0));
        Character* broken = Spawn(Vertex3(1, 0, 0));
        broken->GetState().SetMorale(c.morale);
        broken->GetState().SetMaxMorale(50.0f);
        Run(MakeEvent<RallyEvent>(leader->GetId(), broken->GetId()), 500);
        EXPECT_FLOAT_EQ(broken->GetState().GetMorale(), c.after);
        const auto status = Sent<CAITroopStatusMsg>();
        ASSERT_EQ(status.size(), c.rallied ? 1u : 0u);
        if (c.rallied) {
            EXPECT_EQ(status[0]->GetNPCID(), broken->GetId());
            EXPECT_EQ(status[0]->GetStatusType(), 1);
            EXPECT_FLOAT_EQ(status[0]->GetCharacterState().GetMorale(), 50.0f);
        }
    }
    sent_.clear();
    Run(MakeEvent<RallyEvent>(9998, 9999), 500);
    EXPECT_TRUE(Sent<CAITroopStatusMsg>().empty());
}

// --- Arrival and recovery ----------------------------------------------------------------------

TEST_F(CharacterActionsTest, ArrivalFarFromTheGoalRepostsTheMoveRunning) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // 2 units off is still too far to count as arrived; the next test takes (1, 1, 0), about 1.41
    // off, as arrived. The limit lies between them.
    character->SetGoal(Vertex3(0, 2, 0));
    Run(MakeEvent<ArriveEvent>(*character), 100);
    const auto events = DrainQueue();
    const auto moves = EventsOf<MoveCommandEvent>(events);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->GetMoveCode(), 4) << "commanded mode 7 is replaced by 4";
    EXPECT_TRUE(Sent<CAIArrivedMsg>().empty());
}

TEST_F(CharacterActionsTest, ArrivalStopsTheCharacterAndReportsTheGoalOnce) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    character->SetGoal(Vertex3(1, 1, 0));
    character->SetCommandedMoveMode(2);
    character->GetLocation().velocity = Vertex3(0.008f, 0, 0);
    character->GetState().SetMoveMode(2, 0);

    Run(MakeEvent<ArriveEvent>(*character), 100);
    EXPECT_EQ(character->GetCommandedMoveMode(), CharacterState::kStopped);
    EXPECT_EQ(character->GetState().GetMoveMode(), CharacterState::kStopped);
    // Arriving slows the character at once from 0.008 to 0.003 but does not zero it; the zero
    // velocity comes with the posted events checked below.
    EXPECT_FLOAT_EQ(character->GetLocation().velocity.x, 0.003f);
    EXPECT_TRUE(character->GetReportedPoint().IsEqual(Vertex3(1, 1, 0)));
    const auto arrived = Sent<CAIArrivedMsg>();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0]->GetNPCID(), character->GetId());
    EXPECT_EQ(arrived[0]->GetTime(), 100u);
    const auto events = DrainQueue();
    const auto stops = EventsOf<SetVelocityEvent>(events);
    ASSERT_FALSE(stops.empty());
    for (const SetVelocityEvent* stop : stops)
        EXPECT_EQ(stop->GetVector(), Vertex3(0, 0, 0));

    Run(MakeEvent<ArriveEvent>(*character), 200);
    EXPECT_EQ(Sent<CAIArrivedMsg>().size(), 1u) << "the same goal is reported once";
}

TEST_F(CharacterActionsTest, RecoveryOfADyingCharacterNeedsTheDeadCode) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    character->GetState().SetHealthCode(CharacterState::kDying);
    // A recovery that comes due while the character is dying must not bring it back, so kHurt is
    // ignored here and the code stays kDying.
    Run(MakeEvent<HitRecoveryEvent>(*character, CharacterState::kHurt), 10);
    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kDying);
    character->GetState().SetHealth(0.0f, 10);
    // Set again after SetHealth, so that the character is dying whatever that call does to the
    // code.
    character->GetState().SetHealthCode(CharacterState::kDying);
    Run(MakeEvent<HitRecoveryEvent>(*character, CharacterState::kDead), 20);
    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kDead);

    Character* hurt = Spawn(Vertex3(0, 0, 0));
    hurt->GetState().SetHealth(70.0f, 0);
    hurt->GetState().SetHealthCode(CharacterState::kHit);
    Run(MakeEvent<HitRecoveryEvent>(*hurt, CharacterState::kHurt), 30);
    EXPECT_EQ(hurt->GetState().GetHealthCode(), CharacterState::kHurt) << "a hurt one stays hurt";
}

// --- Recordings --------------------------------------------------------------------------------

TEST_F(CharacterActionsTest, RecordedCharacterEventsReadBackAsInertBlocks) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    std::unique_ptr<StanceCommandEvent> stance(
        MakeEvent<StanceCommandEvent>(*character, CharacterState::kProne));
    stance->SetDueTime(1234);
    std::unique_ptr<MoveCommandEvent> move(
        MakeEvent<MoveCommandEvent>(*character, Vertex3(1, 2, 3), 4));
    move->SetDueTime(99);
    std::unique_ptr<HitRecoveryEvent> recovery(MakeEvent<HitRecoveryEvent>(*character, 2));
    recovery->SetDueTime(7);

    std::stringstream stream;
    stance->Write(stream);
    // int32 type 34, version 1, due time, character id, posture.
    const std::string bytes = stream.str();
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 34);
    EXPECT_EQ(bytes[4], 1);
    // Low byte first: 1234 is 0x04D2, so the bytes are 210 and 4, and 210 + 4 * 256 = 1234. The
    // casts keep 0xD2 from turning negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8),
              1234);
    // Compares a single byte, which works as long as the id of this first character is below 128.
    EXPECT_EQ(bytes[12], character->GetId());
    EXPECT_EQ(bytes[16], CharacterState::kProne);
    move->Write(stream);
    recovery->Write(stream);

    // str() took a copy and left the read position alone, so the reader begins with the stance and
    // the three blocks come back in the order written.
    BlockReader reader(stream, "record");
    std::unique_ptr<BlockObject> stanceBack(reader.ReadObject());
    std::unique_ptr<BlockObject> moveBack(reader.ReadObject());
    std::unique_ptr<BlockObject> recoveryBack(reader.ReadObject());
    // These pointers borrow from the unique_ptrs above. stanceBack is released into Run at the
    // end, so readStance is not used after that.
    auto* readStance = dynamic_cast<StanceCommandEvent*>(stanceBack.get());
    auto* readMove = dynamic_cast<MoveCommandEvent*>(moveBack.get());
    auto* readRecovery = dynamic_cast<HitRecoveryEvent*>(recoveryBack.get());
    ASSERT_NE(readStance, nullptr);
    ASSERT_NE(readMove, nullptr);
    ASSERT_NE(readRecovery, nullptr);
    EXPECT_EQ(readStance->GetDueTime(), 1234);
    EXPECT_EQ(readStance->GetPosture(), CharacterState::kProne);
    EXPECT_TRUE(readMove->GetGoal().IsEqual(Vertex3(1, 2, 3)));
    EXPECT_EQ(readMove->GetMoveCode(), 4);
    EXPECT_EQ(readRecovery->GetHealthCode(), 2);
    // They name no live character.
    Run(std::unique_ptr<Event>(static_cast<Event*>(stanceBack.release())), 1234);
    EXPECT_EQ(character->GetState().GetPosture(), CharacterState::kStand);
}
