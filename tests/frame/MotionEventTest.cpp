// The player's motion keys, the velocity and spin events they post, mouse look and the
// recorder's view snapshot, all acting on the player's location.
#include <gtest/gtest.h>

#include <cmath>

#include "EventWorld.h"
#include "actors/Character.h"
#include "actors/MotionEvents.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/ObjectMotionEvents.h"

// Gives each test one registered player in room 1, an empty game-time queue and a view location
// that belongs to player_. The player enters through an add-object event, so it also becomes the
// view's object.
class MotionEvents : public EventWorld {
protected:
    void SetUp() override {
        EventWorld::SetUp();
        // Keyboard walking speed 0.012 x Drag 0.004; the weapon file does not exist.
        roomfix::WriteTextFile("SOLDIER.ROF",
                               "[Info]\nType=Troop\nWalkSpeed=0.012\n[Weapons]\n1=none.rof\n");
        // SOLDIER.ROF must be on disk before this lookup, which finds it by the bare name
        // "soldier".
        ObjDesc* soldier = game_->Assets().GetDescription("soldier");
        ASSERT_NE(soldier, nullptr);
        // A plain object with a troop description: the keys read its walking speed, and no
        // steering of its own interferes.
        Location4D location;
        location.SetRoomID(1);
        auto player = std::make_unique<WorldObject>(soldier, location, 0, 0);
        player_ = player.get();
        // Taken before the add runs, because the next object registered receives exactly this id.
        // The raw pointer above is taken early for a similar reason: the unique_ptr is empty once
        // it has been moved into the event.
        playerId_ = game_->Objects().PeekNextObjectId();
        Run(MakeEvent<AddObjectEvent>(std::move(player), RoomOne(), AddObjectEvent::kPlayer,
                                      game_->GetLevel()->GetSerial()),
            0);
        ASSERT_EQ(game_->Objects().GetPlayer(), player_);
        // Drops whatever the add may have posted, so that the tests can compare the queue's size
        // with exact numbers.
        game_->GameTimeQueue().Clear();
    }

    // A key event at real time 0 (without a window: the game time of the current frame), and
    // the next frame, which runs the change it posts.
    void Key(int32_t code, bool pressed) {
        Run(MakeEvent<MotionInputEvent>(code, pressed), 0);
        // The limit is exclusive, so the + 1 takes in a change that is due at the current frame
        // time itself.
        testsupport::RunGameTimeUntil(*game_, game_->Clock().GetFrameTime() + 1);
    }

    // A reference into the player, not a copy, so each read shows the state after the last event
    // run.
    Location4D& View() { return player_->GetLocation(); }

    WorldObject* player_ = nullptr;
    int32_t playerId_ = 0;
};

// Every case presses a key, checks its share and releases it again. The release must bring
// everything back to zero, as the next case starts from what this one leaves behind.
TEST_F(MotionEvents, KeysAddTheirContributionWhilePressed) {
    // 0.012 x 0.004 = 0.000048. Forward is -y; strafing gets 0.6 of it, 0.0000288, and a jump
    // twice of it, 0.000096, along z.
    const float forward = 0.012f * 0.004f;
    const struct {
        int32_t code;
        Vertex3 driven;
        float spinZ;
        float spinX;
    } cases[] = {
        {MotionInputEvent::kForward, {0, -forward, 0}, 0, 0},
        {MotionInputEvent::kBackward, {0, forward, 0}, 0, 0},
        {MotionInputEvent::kStrafeLeft, {0.6f * forward, 0, 0}, 0, 0},
        {MotionInputEvent::kStrafeRight, {-0.6f * forward, 0, 0}, 0, 0},
        {MotionInputEvent::kJump, {0, 0, 2 * forward}, 0, 0},
        {MotionInputEvent::kTurnRight, {}, -0.0015708f, 0},
        {MotionInputEvent::kTurnLeft, {}, 0.0015708f, 0},
        {MotionInputEvent::kTurnUp, {}, 0, -0.0015708f},
        {MotionInputEvent::kTurnDown, {}, 0, 0.0015708f},
        {7, {}, 0, 0},
        {11, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The tolerances allow for float rounding only: 1e-9 is tiny beside the smallest driven
        // speed of 0.0000288.
        Key(c.code, true);
        EXPECT_NEAR(View().drivenVelocity.x, c.driven.x, 1e-9f);
        EXPECT_NEAR(View().drivenVelocity.y, c.driven.y, 1e-9f);
        EXPECT_NEAR(View().drivenVelocity.z, c.driven.z, 1e-9f);
        EXPECT_NEAR(View().spinZ, c.spinZ, 1e-7f);
        EXPECT_NEAR(View().spinX, c.spinX, 1e-7f);
        Key(c.code, false);
        EXPECT_NEAR(View().drivenVelocity.x, 0.0f, 1e-9f);
        EXPECT_NEAR(View().drivenVelocity.y, 0.0f, 1e-9f);
        EXPECT_NEAR(View().drivenVelocity.z, 0.0f, 1e-9f);
        EXPECT_NEAR(View().spinZ, 0.0f, 1e-7f);
        EXPECT_NEAR(View().spinX, 0.0f, 1e-7f);
    }
    // Forward and backward held together cancel.
    Key(MotionInputEvent::kForward, true);
    Key(MotionInputEvent::kBackward, true);
    // Shares are added, not overwritten: -0.000048 from forward plus 0.000048 from backward.
    EXPECT_NEAR(View().drivenVelocity.y, 0.0f, 1e-9f);
}

// Each kind of change asks for its next update at its own distance from the due time, and only an
// earlier request than the pending one takes effect.
TEST_F(MotionEvents, VelocityAndSpinChangesRescheduleTheObjectsUpdate) {
    Run(MakeEvent<SetVelocityEvent>(playerId_, Vertex3(0, -1, 0)), 100);
    // Due time 100 plus 250.
    EXPECT_EQ(View().nextUpdateTime, 350);
    EXPECT_EQ(View().GetTime(), 100) << "brought to the due time first";
    EXPECT_EQ(game_->GameTimeQueue().Size(), 1u);

    // A later request leaves the pending update; an earlier one posts another.
    Run(MakeEvent<AddTurnRateEvent>(kViewLocationId, 0.001f), 100);
    EXPECT_EQ(View().nextUpdateTime, 350);
    EXPECT_EQ(game_->GameTimeQueue().Size(), 1u);
    // The pitch change asks for 100 + 50 = 150, which beats the pending 350; the velocity change
    // after it asks for 100 + 10 = 110 and beats 150. Superseded updates stay queued, hence three
    // entries at the end.
    Run(MakeEvent<AddPitchRateEvent>(playerId_, 0.001f), 100);
    EXPECT_EQ(View().nextUpdateTime, 150);
    Run(MakeEvent<AddVelocityEvent>(playerId_, Vertex3(0, 1, 0)), 100);
    EXPECT_EQ(View().nextUpdateTime, 110);
    EXPECT_EQ(game_->GameTimeQueue().Size(), 3u);
    // (0, -1, 0) from the first event plus (0, 1, 0) from the last.
    EXPECT_EQ(View().drivenVelocity, Vertex3(0, 0, 0));

    // The update posted last comes out first, since the queue goes by due time: 110 before 150 and
    // 350.
    auto next = game_->GameTimeQueue().PopDue(111);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(dynamic_cast<ObjectUpdateEvent*>(next.get()), nullptr);
    EXPECT_EQ(next->GetDueTime(), 110);
}

TEST_F(MotionEvents, EventsForAnObjectThatIsGoneDoNothing) {
    // No object has been given this id. The player is checked afterwards because an unknown id
    // must not fall back to the view location.
    Run(MakeEvent<AddVelocityEvent>(playerId_ + 1000, Vertex3(0, 1, 0)), 100);
    Run(MakeEvent<AddTurnRateEvent>(playerId_ + 1000, 1.0f), 100);
    EXPECT_TRUE(game_->GameTimeQueue().Empty());
    EXPECT_EQ(View().drivenVelocity, Vertex3());
    EXPECT_EQ(View().spinZ, 0.0f);
}

TEST_F(MotionEvents, MouseLookTurnsByTheSpeedAndPitchesWithItsSign) {
    const Matrix before = View().GetMatrix();
    // A zero delta must leave the matrix exactly equal, not just close.
    Run(MakeEvent<MouseLookEvent>(nullptr, Vertex2(0, 0)), 10);
    EXPECT_EQ(View().GetMatrix(), before);

    // MouseSpeed is -2: the turn still goes by |m|, the pitch is inverted.
    Run(MakeEvent<MouseLookEvent>(nullptr, Vertex2(0.1f, 0)), 10);
    // The turn is -(0.1 x |-2|) = -0.2.
    EXPECT_NEAR(View().GetRotZ(), -0.2f, 1e-5f);

    // Copied after the turn, so that the expected pitch is applied to the already turned axes. Its
    // angle is -(-2 x 0.1) = 0.2.
    Location4D expected = View();
    expected.RotateLocalX(0.2f);
    Run(MakeEvent<MouseLookEvent>(nullptr, Vertex2(0, 0.1f)), 10);
    EXPECT_EQ(View().GetMatrix(), expected.GetMatrix());
}

TEST_F(MotionEvents, SnapshotRestoresTheViewPlacement) {
    Location4D image = View();
    image.SetPosition(Vertex3(5, 6, 7), 0);
    image.RotateZ(1.0f);
    // A velocity the view must not take over; it shows below that only the placement is restored.
    image.velocity = Vertex3(9, 9, 9);

    // This id names the very object that owns the view location, and the event is still ignored.
    Run(MakeEvent<LocationSnapshotEvent>(playerId_, image), 400);
    EXPECT_EQ(View().GetPosition(), Vertex3()) << "only the view location's id restores";

    Run(MakeEvent<LocationSnapshotEvent>(kViewLocationId, image), 400);
    EXPECT_EQ(View().GetMatrix(), image.GetMatrix());
    // The time comes from the event's due time, 400, not from the image, which was placed at time
    // 0.
    EXPECT_EQ(View().GetTime(), 400);
    EXPECT_EQ(View().velocity, Vertex3()) << "every other member stays";
}

TEST_F(MotionEvents, ObjectVelocitySetsTheTroopsMoveMode) {
    Location4D location;
    location.SetRoomID(1);
    auto made = std::make_unique<Character>(nullptr, location, nullptr, 0, 0);
    Character* troop = made.get();
    game_->Objects().AddObject(RoomOne(), std::move(made));

    // A speed of 0.01 counts as moving, while 0.001 further down counts as standing still although
    // the velocity is not zero.
    Run(MakeEvent<SetObjectVelocityEvent>(*troop, Vertex3(0.01f, 0, 0)), 500);
    EXPECT_EQ(troop->GetLocation().velocity, Vertex3(0.01f, 0, 0));
    EXPECT_EQ(troop->GetLocation().GetTime(), 500);
    EXPECT_EQ(troop->GetState().GetMoveMode(), 2);

    Run(MakeEvent<SetObjectVelocityEvent>(*troop, Vertex3(0.001f, 0, 0)), 600);
    EXPECT_EQ(troop->GetState().GetMoveMode(), CharacterState::kStopped);

    // Without an object: the view location.
    Run(MakeEvent<SetObjectVelocityEvent>(Vertex3(0, 0, 3)), 700);
    // The view location is the player's from SetUp, not that of the troop added here.
    EXPECT_EQ(View().velocity, Vertex3(0, 0, 3));
}
