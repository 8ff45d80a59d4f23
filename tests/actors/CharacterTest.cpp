/*
 * Calls a character's own methods directly and checks how it is built, steered, stopped by
 * contacts and hurt. SteerToGoal turns it towards its goal and posts a drive velocity and, when
 * due, an arrival; OnHitWorld corrects position and velocity at a contact; TakeHit spends shields,
 * health and morale and posts a recovery that later settles the health code. A goal once reported
 * is remembered, which keeps arrivals and blocked messages from repeating until a new goal is set.
 * Results are read from the character, the drained queue and the sent messages, so the queue is
 * drained between steps that are compared.
 */
#include "actors/Character.h"

#include <gtest/gtest.h>

#include <cmath>

#include "actors/CharacterActions.h"
#include "actors/HeldWeapon.h"
#include "actors/MotionEvents.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "tests/actors/CharacterTestFixture.h"
#include "tests/support/MeshFixtures.h"
#include "world/CollisionHit.h"

using CharacterTest = CharacterFixture;

TEST_F(CharacterTest, ConstructionTakesTheRosterStateTheGoalAndTheWeapon) {
    CharacterState roster;
    roster.SetName("Rook");
    roster.SetTeam(2);
    roster.SetAccuracy(70.0f);
    Location4D location;
    location.SetPosition(Vertex3(1, 2, 3), 0);
    // By the creation time 100 the character has moved 100 * 0.01 = 1 unit along x, from 1 to 2.
    // The goal is that place, so a new character has nowhere to go.
    location.velocity = Vertex3(0.01f, 0, 0);
    Character character(troop_, location, &roster, 100, 7);

    EXPECT_STREQ(character.GetState().GetName(), "Rook");
    EXPECT_EQ(character.GetState().GetTeam(), 2);
    EXPECT_FLOAT_EQ(character.GetState().GetAccuracy(), 70.0f);
    EXPECT_TRUE(character.GetGoal().IsEqual(Vertex3(2, 2, 3))) << "the position at the time";
    // A far-away point stands for nothing reported yet, so that no goal in a room can match it by
    // chance.
    EXPECT_EQ(character.GetReportedPoint(), Vertex3(1e8f, 1e8f, 1e8f));
    EXPECT_EQ(character.GetCommandedMoveMode(), CharacterState::kStopped);
    ASSERT_NE(character.GetWeapon(), nullptr);
    EXPECT_EQ(character.GetWeapon()->GetOwner(), &character);

    std::unique_ptr<GameObjInfo> info(character.MakeInfo(100));
    ASSERT_NE(info->GetCharacterState(), nullptr);
    EXPECT_EQ(info->GetType(), 31);
    EXPECT_EQ(info->GetTargetID(), 7);
    EXPECT_STREQ(info->GetCharacterState()->GetName(), "Rook");
}

TEST_F(CharacterTest, MoveModeFollowsPostureAndPostureNeedsTheTroopsPermission) {
    Character* standing = Spawn(Vertex3(0, 0, 0));
    // The mode asked for is mapped by posture: standing, 3 becomes 4 and 1 becomes 2; kneeling, 3
    // becomes 2.
    standing->SetMoveMode(3, 10);
    EXPECT_EQ(standing->GetState().GetMoveMode(), 4);
    standing->SetMoveMode(1, 10);
    EXPECT_EQ(standing->GetState().GetMoveMode(), 2);

    ASSERT_TRUE(standing->SetPosture(CharacterState::kKneel, 10));
    standing->SetMoveMode(3, 10);
    EXPECT_EQ(standing->GetState().GetMoveMode(), 2) << "kneeling runs as mode 2";

    TroopDesc* stiff = LoadTroop("stiff.rof", "[Info]\nType=Troop\nKneel=no\n");
    Character* other = Spawn(Vertex3(0, 0, 0), stiff);
    // Kept to show that a refused posture changes nothing: posture and animation code stay as they
    // were. Kneel=no refuses kneeling alone; lying down still works.
    const int32_t code = other->GetState().GetAnimCode();
    EXPECT_FALSE(other->SetPosture(CharacterState::kKneel, 20));
    EXPECT_EQ(other->GetState().GetPosture(), CharacterState::kStand);
    EXPECT_EQ(other->GetState().GetAnimCode(), code);
    EXPECT_TRUE(other->SetPosture(CharacterState::kProne, 20));
    EXPECT_EQ(other->GetState().GetPosture(), CharacterState::kProne);
}

TEST_F(CharacterTest, BoundingBoxOfATurnedCharacterStaysAProperBox) {
    Character* character = Spawn(Vertex3(10, 0, 0));
    // Turning the box and keeping its two old corners could leave min above max. The box must
    // instead enclose the turned one and so grows in x and y: a square with half side 1.25 turned
    // by 0.7 reaches 1.25 * (0.765 + 0.644) = 1.76. The turn is about z, so the height stays
    // exact.
    character->GetLocation().SetRotZ(0.7f);
    BBox box;
    character->GetBoundingBox(box, 0);
    EXPECT_LE(box.min.x, 10.0f - 1.25f);
    EXPECT_GE(box.max.x, 10.0f + 1.25f);
    EXPECT_LE(box.min.y, -1.25f);
    EXPECT_GE(box.max.y, 1.25f);
    EXPECT_FLOAT_EQ(box.min.z, 0.0f);
    EXPECT_FLOAT_EQ(box.max.z, 6.5f);
}

// --- Steering ----------------------------------------------------------------------------------

TEST_F(CharacterTest, SteeringDrivesTowardsTheGoalAndPostsTheArrivalAtItsExpectedTime) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    Location4D& location = character->GetLocation();
    location.velocity = Vertex3(0.0f, 0.01f, 0.0f);
    // The arrival at 500 is before this next update at 1000 and can be posted. The following test
    // sets 400, and the same arrival is left out.
    location.nextUpdateTime = 1000;
    character->SetCommandedMoveMode(2);
    character->SetGoal(Vertex3(0, 5, 0));

    EXPECT_TRUE(character->SteerToGoal(game(), 0, nullptr));
    // Facing +y: the x axis points to -x, and the driven velocity (0, -E, 0) runs along +y.
    EXPECT_NEAR(location.matrix.GetXAxis().x, -1.0f, 1e-5f);
    EXPECT_EQ(character->GetState().GetMoveMode(), 2);

    const auto events = DrainQueue();
    const auto drives = EventsOf<SetVelocityEvent>(events);
    ASSERT_EQ(drives.size(), 1u);
    const float drive = character->GetState().GetMoveSpeed(2) * 0.004f;
    EXPECT_NEAR(drives[0]->GetVector().y, -drive, 1e-9f);
    EXPECT_EQ(drives[0]->GetObjectId(), character->GetId());
    const auto arrivals = EventsOf<ArriveEvent>(events);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0]->GetDueTime(), 500) << "5 units at 0.01 per ms";
}

TEST_F(CharacterTest, SteeringPostsNoArrivalBeyondTheNextUpdateNorForTheReportedGoal) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    Location4D& location = character->GetLocation();
    location.velocity = Vertex3(0.0f, 0.01f, 0.0f);
    location.nextUpdateTime = 400;
    character->SetCommandedMoveMode(2);
    character->SetGoal(Vertex3(0, 5, 0));
    EXPECT_TRUE(character->SteerToGoal(game(), 0, nullptr));
    const auto early = DrainQueue();
    EXPECT_TRUE(EventsOf<ArriveEvent>(early).empty()) << "arrival after the next update";

    // Within the arrival radius: arrives now, unless that goal was reported already.
    character->SetGoal(Vertex3(0, 0.5f, 0));
    EXPECT_TRUE(character->SteerToGoal(game(), 50, nullptr));
    const auto events = DrainQueue();
    const auto arrivals = EventsOf<ArriveEvent>(events);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0]->GetDueTime(), 50);
    // With the goal reported, being inside the radius leads to nothing at all: the queue stays
    // empty, without even a drive.
    character->MarkGoalReported();
    EXPECT_TRUE(character->SteerToGoal(game(), 60, nullptr));
    EXPECT_TRUE(DrainQueue().empty());
}

TEST_F(CharacterTest, StuckAgainstAWallIsReportedBlockedOncePerGoal) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // The wall faces +x and the goal lies towards -x, so the way to the goal leads into the wall.
    // Together with a contact at distance 0 this counts as blocked.
    character->SetMotionContext(0, Vertex3(1, 0, 0), nullptr, 0);  // last contact: a wall
    character->SetCommandedMoveMode(2);
    character->SetGoal(Vertex3(-10, 0, 0));
    CollisionHit contact;
    contact.distance = 0.0f;

    EXPECT_FALSE(character->SteerToGoal(game(), 40, &contact));
    const auto blocked = Sent<CAIBlockedMsg>();
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked[0]->GetTime(), 40u);
    EXPECT_EQ(blocked[0]->GetBlockedID(), character->GetId());
    EXPECT_EQ(blocked[0]->GetBlockerID(), 0);
    EXPECT_TRUE(blocked[0]->GetVertex().IsEqual(Vertex3(0, 0, 0)));
    EXPECT_TRUE(character->GetReportedPoint().IsEqual(Vertex3(-10, 0, 0)));
    const auto events = DrainQueue();
    const auto stops = EventsOf<SetVelocityEvent>(events);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]->GetVector(), Vertex3(0, 0, 0));

    character->SteerToGoal(game(), 80, &contact);
    EXPECT_EQ(Sent<CAIBlockedMsg>().size(), 1u) << "the goal was reported already";

    // No contact, or a stopped character, is not blocked.
    character->SetGoal(Vertex3(-20, 0, 0));
    EXPECT_TRUE(character->SteerToGoal(game(), 90, nullptr));
    character->SetCommandedMoveMode(CharacterState::kStopped);
    character->SteerToGoal(game(), 95, &contact);
    EXPECT_EQ(Sent<CAIBlockedMsg>().size(), 1u);
}

TEST_F(CharacterTest, DeadCharactersAndThePlayerDoNotSteer) {
    Character* player = Spawn(Vertex3(0, 0, 0));
    game().Objects().SetPlayer(player);
    player->SetGoal(Vertex3(0, 20, 0));
    player->SetCommandedMoveMode(2);
    EXPECT_FALSE(player->SteerToGoal(game(), 0, nullptr));
    game().Objects().SetPlayer(nullptr);

    Character* corpse = Spawn(Vertex3(0, 0, 0));
    corpse->GetState().SetHealthCode(CharacterState::kDead);
    corpse->MarkGoalReported();
    EXPECT_FALSE(corpse->SteerToGoal(game(), 0, nullptr));
    EXPECT_TRUE(DrainQueue().empty());
}

// --- Contact response --------------------------------------------------------------------------

namespace {

CollisionHit ContactAt(const Vertex3& position, const Vertex3& touching, const Vertex3& normal) {
    CollisionHit hit;
    hit.position = position;
    hit.contact = touching;
    hit.normal = normal;
    hit.distance = 0.0f;
    return hit;
}

}  // namespace

TEST_F(CharacterTest, ContactResponseIgnoresStaleContactsClimbsStepsAndSlidesAlongWalls) {
    struct Case {
        const char* what;
        Vertex3 position;  // box reference point at the contact
        Vertex3 touching;  // touching point on the triangle
        Vertex3 normal;
        bool taken;
        Vertex3 placed;
        Vertex3 velocity;
    };
    const Vertex3 start(0, 0, 0);
    const Vertex3 moving(0.01f, 0.005f, 0.0f);
    // A contact 0.1 from the character's place is out of date, one 0.05 away is taken. Touching at
    // 1.5 lifts the box to 1.5 + 0.002 and keeps the velocity. At 2.5 it is a wall: the box is put
    // 0.001 back along the normal, from 0.05 to 0.049, and the velocity loses its part into the
    // wall, going from (0.01, 0.005) to (0, 0.005).
    const Case cases[] = {
        {"stale: 0.1 away", Vertex3(0.1f, 0, 0), Vertex3(0.1f, 0, 3), Vertex3(-1, 0, 0), false,
         start, moving},
        {"step 1.5 high", Vertex3(0.05f, 0, 0), Vertex3(0.3f, 0, 1.5f), Vertex3(-1, 0, 0), true,
         Vertex3(0.05f, 0, 1.502f), moving},
        {"wall: touching 2.5 high", Vertex3(0.05f, 0, 0), Vertex3(0.3f, 0, 2.5f), Vertex3(-1, 0, 0),
         true, Vertex3(0.049f, 0, 0), Vertex3(0, 0.005f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Character* character = Spawn(start);
        character->GetLocation().velocity = moving;
        character->OnHitWorld(game(), 0, ContactAt(c.position, c.touching, c.normal));
        const Location4D& location = character->GetLocation();
        EXPECT_TRUE(location.GetPosition().IsEqual(c.placed)) << location.GetPosition();
        EXPECT_TRUE(location.velocity.IsEqual(c.velocity)) << location.velocity;
        if (c.taken) {
            EXPECT_EQ(character->GetFloorContactTime(), 0);
            // A climbed step counts as level floor although its triangle stands upright; placed.z
            // above 0 marks that case.
            EXPECT_TRUE(character->GetFloorNormal().IsEqual(c.placed.z > 0.0f ? Vertex3(0, 0, 1)
                                                                              : c.normal));
        }
        DrainQueue();
    }
}

TEST_F(CharacterTest, PastItsContactsAtOneTimeACharacterIsDrivenAgainOnlyAtTheNext) {
    // Each drive looks for contacts again at once, and each contact that pushes the character
    // turns it towards its goal anew: one wider than its way would be driven at one time
    // without end, and the frame's events with it.
    Character* character = Spawn(Vertex3(0, 0, 0));
    character->SetCommandedMoveMode(2);
    character->SetGoal(Vertex3(-10, 5, 0));
    for (int push = 0; push < 20; ++push) {
        // The contact is put at the character's place at time 100, after the previous pushes, or
        // it would be ignored as stale. Touching 2.5 up makes it a wall, not a step.
        const Vertex3 at = character->GetLocation().GetPositionAt(100);
        character->OnHitWorld(game(), 100,
                              ContactAt(at, at + Vertex3(-0.3f, 0, 2.5f), Vertex3(1, 0, 0)));
    }
    const auto pushes = DrainQueue();
    const auto pushed = EventsOf<SetVelocityEvent>(pushes);
    EXPECT_GE(pushed.size(), 1u) << "the first contacts still drive at once";
    EXPECT_LE(pushed.size(), 8u);
    // The limit belongs to one time. At 100 a new goal still turns the character but posts no
    // drive; at 101 a drive is posted again.
    character->SetGoal(Vertex3(-10, -5, 0));
    character->SteerToGoal(game(), 100, nullptr);
    const auto turned = DrainQueue();
    EXPECT_TRUE(EventsOf<SetVelocityEvent>(turned).empty()) << "turned, not driven";
    character->SteerToGoal(game(), 101, nullptr);
    const auto next = DrainQueue();
    EXPECT_EQ(EventsOf<SetVelocityEvent>(next).size(), 1u) << "the next time drives";
}

TEST_F(CharacterTest, ContactInACreaseMovesAlongTheCreaseOnly) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // Standing on a floor 50 ms ago, now touching a wall that faces -x.
    character->SetMotionContext(950, Vertex3(0, 0, 1), nullptr, 0);
    character->GetLocation().SetPosition(Vertex3(0, 0, 0), 1000);
    character->GetLocation().velocity = Vertex3(0.01f, 0.02f, -0.01f);
    // The floor touched 50 ms ago still counts, so two planes bound the motion. (0, 0, 1) cross
    // (-0.6, 0, -0.8) is (0, -0.6, 0): the crease runs along y. Of (0.01, 0.02, -0.01) the 0.02
    // along y is left; the test takes either sign.
    character->OnHitWorld(
        game(), 1000, ContactAt(Vertex3(0, 0, 0), Vertex3(0.3f, 0, 4), Vertex3(-0.6f, 0, -0.8f)));
    const Vertex3 v = character->GetLocation().velocity;
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_NEAR(std::fabs(v.y), 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    DrainQueue();
}

TEST_F(CharacterTest, ContactWithARampPushesTheBoxOutOfTheRampsPlane) {
    // A walkable ramp rising 20 degrees towards +x through the origin.
    const float rise = std::tan(20.0f * 3.14159265f / 180.0f);
    auto ramp = fixtures::MakeMesh(
        {{-10, -10, -10 * rise}, {10, -10, 10 * rise}, {10, 10, 10 * rise}, {-10, 10, -10 * rise}},
        {{0, 1, 2}, {0, 2, 3}});
    // For a 20 degree slope this is about (-0.342, 0, 0.940): it leans towards -x as the ramp
    // rises towards +x.
    const Vertex3 normal = ramp->Triangles()[0].normal;
    ASSERT_GT(normal.z, 0.9f);

    Character* character = Spawn(Vertex3(0, 0, 0));
    CollisionHit hit = ContactAt(Vertex3(0, 0, 0), Vertex3(0, 0, 0), normal);
    // The contact names mesh and triangle so that the response can use the plane of the ramp. The
    // character keeps the bare pointer as its floor mesh, so ramp has to outlive these calls.
    hit.drawable = ramp.get();
    hit.triangle = 0;
    character->OnHitWorld(game(), 1000, hit);

    // The lowest box corner against the ramp now lies on its plane.
    BBox box;
    character->GetBoundingBox(box, 1000);
    // The normal points up and towards -x, so the corner with the greatest x and least z lies
    // deepest. The y does not matter, as the normal has none. The plane goes through the origin,
    // so the dot product is the distance from it.
    const Vertex3 corner(box.max.x, box.min.y, box.min.z);
    EXPECT_NEAR(corner.Dot(normal), 0.0f, 1e-4f);
    EXPECT_TRUE(character->GetFloorNormal().IsEqual(normal));
    EXPECT_EQ(character->GetFloorMesh(), ramp.get());
    DrainQueue();
}

// --- Hits --------------------------------------------------------------------------------------

TEST_F(CharacterTest, ShieldsTakeTheDamageFirst) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    // Shields of 3 against 5 points go to 3 - 5 = -2, and the 2 left over come off health, 100 to
    // 98. Morale loses for the full 5 points: 5 * 0.2 = 1.
    character->GetState().SetShields(3.0f);
    character->TakeHit(game(), 5, character, 100, 0);
    EXPECT_FLOAT_EQ(character->GetState().GetShields(), -2.0f);
    EXPECT_FLOAT_EQ(character->GetState().GetHealth(), 98.0f);
    EXPECT_FLOAT_EQ(character->GetState().GetMorale(), 49.0f) << "0.2 per point at full health";
    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kHit);

    const auto damaged = Sent<CAIDamagedMsg>();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0]->GetAmount(), 5);
    EXPECT_TRUE(Sent<CAIKilledMsg>().empty());

    // The recovery derives the code from health again.
    const auto events = DrainQueue();
    const auto recoveries = EventsOf<HitRecoveryEvent>(events);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0]->GetDueTime(), 100) << "the hit animation lasts 0 ms";
    recoveries[0]->Execute();
    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kOk);
}

TEST_F(CharacterTest, AKillCreditsACharacterInflictorAndReportsDamageAndDeath) {
    for (const bool byCharacter : {true, false}) {
        SCOPED_TRACE(byCharacter ? "by a character" : "by an unknown id");
        sent_.clear();
        Character* shooter = Spawn(Vertex3(5, 0, 0));
        Character* victim = Spawn(Vertex3(0, 0, 0));
        victim->GetState().SetShields(0.0f);
        victim->GetState().SetHealth(10.0f, 0);
        // An unknown inflictor is still named in the killed message; just the credit is missing.
        // The credit is the damage of the hit, 20, not the 10 health that were left.
        const int32_t inflictor = byCharacter ? shooter->GetId() : 9999;

        victim->TakeHit(game(), 20, victim, 200, inflictor);
        EXPECT_FLOAT_EQ(shooter->GetState().GetExperience(), byCharacter ? 20.0f : 0.0f);
        EXPECT_EQ(victim->GetState().GetHealthCode(), CharacterState::kDying);
        ASSERT_EQ(Sent<CAIDamagedMsg>().size(), 1u);
        const auto killed = Sent<CAIKilledMsg>();
        ASSERT_EQ(killed.size(), 1u);
        EXPECT_EQ(killed[0]->GetNPCID(), victim->GetId());
        EXPECT_EQ(killed[0]->GetKillerID(), inflictor);

        auto events = DrainQueue();
        ASSERT_EQ(EventsOf<SetVelocityEvent>(events).size(), 1u) << "the victim stops";
        const auto recoveries = EventsOf<HitRecoveryEvent>(events);
        ASSERT_EQ(recoveries.size(), 1u);
        // Death comes in two steps: the hit makes the victim kDying, the recovery event makes it
        // kDead, after which further hits are dropped.
        recoveries[0]->Execute();
        EXPECT_EQ(victim->GetState().GetHealthCode(), CharacterState::kDead);

        victim->TakeHit(game(), 20, victim, 300, inflictor);
        EXPECT_EQ(Sent<CAIDamagedMsg>().size(), 1u) << "the dead take no more hits";
    }
}

TEST_F(CharacterTest, MoraleFallingBelowTwentyBreaksTheCharacterOnce) {
    Character* character = Spawn(Vertex3(0, 0, 0));
    CharacterState& state = character->GetState();
    state.SetShields(0.0f);
    state.SetMorale(25.0f);
    // Full health: 0.2 morale per point, so 50 points take 10 morale.
    character->TakeHit(game(), 50, character, 10, 0);
    EXPECT_FLOAT_EQ(state.GetMorale(), 15.0f);
    EXPECT_EQ(Sent<CAIBrokenMsg>().size(), 1u);

    // Health goes back to full for two reasons: the loss per point depends on health, and a second
    // 50 would use up what is left. Morale then falls from 15 to 5, but it was below 20 before the
    // hit, so no second message is sent.
    state.SetHealth(100.0f, 10);
    character->TakeHit(game(), 50, character, 20, 0);
    EXPECT_FLOAT_EQ(state.GetMorale(), 5.0f);
    EXPECT_EQ(Sent<CAIBrokenMsg>().size(), 1u);
    DrainQueue();
}

TEST_F(CharacterTest, NoDamageTurnsAFatalHitIntoAHitThatLeavesTheCharacterDead) {
    // With this flag a hit of 20 on health 10 is shown as a plain hit: no kDying and no killed
    // message. The recovery event carries kDead instead, so the character dies when that runs.
    game().Prefs().SetFlag(kPrefNoDamage, true);
    Character* character = Spawn(Vertex3(0, 0, 0));
    character->GetState().SetShields(0.0f);
    character->GetState().SetHealth(10.0f, 0);
    character->TakeHit(game(), 20, character, 100, 0);

    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kHit);
    EXPECT_EQ(Sent<CAIDamagedMsg>().size(), 1u);
    EXPECT_TRUE(Sent<CAIKilledMsg>().empty());
    const auto events = DrainQueue();
    const auto recoveries = EventsOf<HitRecoveryEvent>(events);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0]->GetHealthCode(), CharacterState::kDead);
    recoveries[0]->Execute();
    EXPECT_EQ(character->GetState().GetHealthCode(), CharacterState::kDead);

    character->TakeHit(game(), 20, character, 200, 0);
    EXPECT_EQ(Sent<CAIDamagedMsg>().size(), 1u);
}
