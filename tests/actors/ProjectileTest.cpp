/*
 * Flies laser bolts through a small three-room world and checks when and where they end, bounce or
 * change rooms. The tests with a world add their objects through add-object events and run game
 * time by the millisecond, checking shortly before and after a contact is due. The bolts fired
 * here cover 0.5 units per millisecond, so a distance of 40 takes 80 ms. The world owns what is
 * added, so a bolt that may have ended is looked up by id before its pointer is used. The last
 * test needs no world and checks the flight frame's axes alone.
 */
#include "actors/Projectile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "actors/Character.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectsIn.h"
#include "actors/TroopDesc.h"
#include "tests/actors/ProjectileTestWorld.h"

using projfix::World;

namespace {

// The cast is unchecked, so the name must belong to a description of Type=Laser. The files are
// written in upper case, while the tests ask in mixed case.
LaserDesc* Laser(World& world, const std::string& name) {
    return static_cast<LaserDesc*>(world.game().Assets().GetDescription(name));
}

// Returns an object nobody owns yet: the caller passes it to World::Add, which takes it over. The
// team is set before that, so the soldier is never in the room without it.
Character* Soldier(World& world, const Vertex3& at, int team) {
    auto* desc = static_cast<TroopDesc*>(world.game().Assets().GetDescription("Soldier.rof"));
    auto* soldier = new Character(desc, World::At(1, at), nullptr, 0, 0);
    soldier->GetState().SetTeam(team);
    return soldier;
}

// Health and shields are summed so that a hit of 10 lowers the result by 10 whichever of the two
// absorbs it.
float Toughness(const Character& character) {
    return character.GetState().GetHealth() + character.GetState().GetShields();
}

}  // namespace

// The shooter stands in the bolt's path in front of the target; the bolt flies -x towards the
// solid wall at x = -100.
TEST(LaserBolt, HitsTheFirstCharacterOfAnotherTeamOnly) {
    struct Case {
        const char* what;
        const char* laser;
        int targetTeam;
        bool ownerAlive;
        bool hit;
    };
    // The second and third cases have equal teams and differ only in whether the owner still
    // exists: with the owner gone, its team no longer shields the target. The last differs from
    // the first only in the description, whose Damage is 0.
    const Case cases[] = {
        {"other team", "Bolt.rof", 2, true, true},
        {"owner's team", "Bolt.rof", 1, true, false},
        {"owner gone", "Bolt.rof", 1, false, true},
        {"no damage", "Passer.rof", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world("bolt-team", "");
        ASSERT_TRUE(world.Loaded());
        // At x = 20 the shooter is between the bolt's start at x = 40 and the target at x = 0, so
        // a hit on the target also shows that the bolt passed its owner.
        const int32_t ownerId = world.Add(Soldier(world, {20, 0, 0}, 1), 1, 10);
        auto* target = Soldier(world, {0, 0, 0}, c.targetTeam);
        const int32_t targetId = world.Add(target, 1, 10);
        if (!c.ownerAlive) {
            // Removed only after it was added, so the bolt carries an id that was once valid and
            // now finds nothing.
            world.game().Objects().RemoveObject(ownerId);
        }
        const float before = Toughness(*target);

        auto* bolt = new LaserBolt(Laser(world, c.laser),
                                   World::At(1, {40, 0, 3}, {-0.5f, 0, 0}, 100), 100, ownerId);
        const int32_t boltId = world.Add(bolt, 1, 100);
        // The target's position plus 3 up is 40 units away: 80 ms of flight.
        world.RunUntil(180);
        EXPECT_EQ(Toughness(*target), before);
        // Fired at 100, the bolt is due at 100 + 80 = 180; the check at 180 above still sees no
        // damage, and two more frames let the contact happen.
        world.RunUntil(182);
        EXPECT_EQ(Toughness(*target), c.hit ? before - 10.0f : before);
        EXPECT_EQ(world.game().Objects().FindObject(boltId) == nullptr, c.hit)
            << "a hit ends the bolt";
        // Otherwise it ends at the wall, 140 units away.
        world.RunUntil(382);
        // 140 units take 280 ms, so the wall is due at 100 + 280 = 380.
        EXPECT_EQ(world.game().Objects().FindObject(boltId), nullptr);
        EXPECT_EQ(world.game().Objects().FindObject(targetId), target);
    }
}

TEST(LaserBolt, BouncesItsCountThenEndsInAnImpact) {
    World world("bolt-bounce", "");
    ASSERT_TRUE(world.Loaded());
    // Up and down between the walls at y = -100 and y = +100: contacts at 200, 600 and 1000 ms.
    auto* bolt =
        new LaserBolt(Laser(world, "Bouncer.rof"), World::At(1, {0, 0, 50}, {0, -0.5f, 0}), 0, 0);
    // Removal is set for 10000, far beyond the third contact, so the bolt's end at 1000 can only
    // come from the wall.
    const int32_t id = world.Add(bolt, 1, 0, 10000);

    world.RunUntil(202);
    ASSERT_EQ(world.game().Objects().FindObject(id), bolt);
    EXPECT_EQ(bolt->GetBouncesLeft(), 1);
    EXPECT_EQ(bolt->GetLocation().GetVelocity(), Vertex3(0, 0.5f, 0));
    // Two milliseconds after the contact at 200 the bolt is 2 * 0.5 = 1 unit back from the wall at
    // -100.
    EXPECT_NEAR(bolt->GetLocation().GetPositionAt(202).y, -99.0f, 0.01f);

    world.RunUntil(602);
    ASSERT_EQ(world.game().Objects().FindObject(id), bolt);
    EXPECT_EQ(bolt->GetBouncesLeft(), 0);
    EXPECT_EQ(bolt->GetLocation().GetVelocity(), Vertex3(0, -0.5f, 0));
    // The shards of an impact are laser bolts too, so an impact at a bounce would raise this count
    // above the bolt itself.
    EXPECT_EQ(world.CountInRoom(1, LaserBolt::kType), 1) << "no impact at a bounce";

    world.RunUntil(1002);
    EXPECT_EQ(world.game().Objects().FindObject(id), nullptr) << "no bounce left at the third wall";
    int shards = 0;
    // The bolt is gone by now, so what is left in the room has to be the impact's shards, three by
    // ShardCount in Sparks.rof.
    for (WorldObject* object : ObjectsIn(world.room(1))) {
        ASSERT_EQ(object->GetType(), LaserBolt::kType);
        const auto* shard = static_cast<LaserBolt*>(object);
        EXPECT_EQ(shard->GetOwnerId(), 0);
        // At the wall, up to one millisecond of flight short of it.
        EXPECT_NEAR(shard->GetLocation().GetPositionAt(1002).y, -99.75f, 0.26f);
        // The shards' whole speed is 0.001, so more than 0.0009 of it upwards means an almost
        // vertical flight.
        EXPECT_GT(shard->GetLocation().GetVelocity().z, 0.0009f) << "Dispersion 1 flies up";
        ++shards;
    }
    EXPECT_EQ(shards, 3);
}

// A bolt that starts against a wall meets it while it is being added; with ImpactOnTO its
// removal would scatter the impact a second time.
TEST(LaserBolt, EndsAtOnceAtANearWallWithOneImpact) {
    World world("bolt-near-wall", "",
                {{"ONCE.ROF",
                  "[Info]\nType=Laser\n[Stats]\nDamage=10\nSpeed=0.5\n"
                  "ImpactOnTO=yes\nImpact=Sparks.rof\n"}});
    ASSERT_TRUE(world.Loaded());
    // The start is 0.1 units from the wall, which is 0.2 ms of flight and so less than one frame.
    auto* bolt = new LaserBolt(Laser(world, "Once.rof"),
                               World::At(1, {0, -99.9f, 50}, {0, -0.5f, 0}, 100), 100, 0);
    const int32_t id = world.Add(bolt, 1, 100, 10100);
    world.RunUntil(102);
    EXPECT_EQ(world.game().Objects().FindObject(id), nullptr);
    // A second impact at the removal would make it 6.
    EXPECT_EQ(world.CountInRoom(1, LaserBolt::kType), 3) << "the shards of one impact";
}

TEST(LaserBolt, CrossesPortalsIntoTheNextRoom) {
    World world("bolt-portal", "");
    ASSERT_TRUE(world.Loaded());
    auto* bolt =
        new LaserBolt(Laser(world, "Bolt.rof"), World::At(1, {0, 0, 40}, {0.5f, 0, 0}), 0, 0);
    const int32_t id = world.Add(bolt, 1, 0, 10000);
    // The portal is at x = 100, 200 ms away: at 190 the bolt is at x = 95, at 210 at x = 105.
    world.RunUntil(190);
    EXPECT_EQ(bolt->GetLocation().GetRoomID(), 1);
    world.RunUntil(210);
    ASSERT_EQ(world.game().Objects().FindObject(id), bolt);
    EXPECT_EQ(bolt->GetLocation().GetRoomID(), 2);
    // The room's own object list must change together with the room id in the location; one
    // without the other would leave the bolt in two places.
    EXPECT_TRUE(world.room(2).ContainsObject(bolt));
    EXPECT_FALSE(world.room(1).ContainsObject(bolt));
}

TEST(LaserBolt, StopsAtAClosedDoorInThePortal) {
    // A door panel just inside room 1's portal, in the room's own coordinates (its model has no
    // portal, so the door's pose is the identity).
    auto objects = std::make_unique<DrawableList>();
    // The panel spans y from -30 to 30 and z from 0 to 80 at x = 99.5, so the bolt at y = 0, z =
    // 40 meets its middle.
    objects->Append(roomfix::Quad({99.5f, -30, 0}, {0, 0, 80}, {0, 60, 0}, -1, Vertex3(1, 1, 1)));
    const ZelRoom panel(std::move(objects), std::make_unique<LightList>(),
                        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, Matrix()),
                        std::make_unique<TextureList>(std::vector<std::string>{}),
                        std::make_unique<DrawableList>(), std::make_unique<LightmapList>(),
                        std::make_unique<DrawableList>());
    // Extra files are written after the standard ones, so this test.lev replaces the usual level.
    // It names the door on both sides of the portal, in room 1 and in room 2.
    World world("bolt-door", "",
                {{"gate.zel", roomfix::BlockBytes(panel)},
                 {"GATE.ROF",
                  "[Info]\nType=Door\n[Stats]\nNumRooms=1\nNumAnims=1\n"
                  "[Room1]\nRoom=gate.zel\n[1]\nRoom=1\nType=Closed\n"},
                 {"test.lev",
                  "[Level]\nLevelID=7\nStartRoom=1\nNumRooms=3\n"
                  "[Room1]\nTemplate=room1.zel\nRoom1=2\nPortal1=1\n"
                  "Door1=Gate.rof\n"
                  "[Room2]\nTemplate=room2.zel\nRoom1=1\nPortal1=1\nRoom2=3\n"
                  "Portal2=1\nDoor1=Gate.rof\n"
                  "[Room3]\nTemplate=room3.zel\nRoom1=2\nPortal1=2\n"}});
    ASSERT_TRUE(world.Loaded());
    auto* bolt =
        new LaserBolt(Laser(world, "Bolt.rof"), World::At(1, {0, 0, 40}, {0.5f, 0, 0}), 0, 0);
    const int32_t id = world.Add(bolt, 1, 0, 10000);
    world.RunUntil(190);
    EXPECT_EQ(world.game().Objects().FindObject(id), bolt);
    // The door is due at 99.5 / 0.5 = 199 ms and the portal behind it at 200, so by 202 a bolt
    // that got through would be in room 2.
    world.RunUntil(202);
    EXPECT_EQ(world.game().Objects().FindObject(id), nullptr)
        << "ended at the door, 99.5 units away";
    EXPECT_EQ(world.CountInRoom(2, LaserBolt::kType), 0);
}

TEST(LaserBolt, FrameAfterABounceIsSquareAndFacesTheFlight) {
    struct Case {
        const char* what;
        Vertex3 oldVelocity;
        Vertex3 newVelocity;
    };
    // In the last two cases old and new velocity are opposite, so their cross product is zero and
    // gives no x axis; the frame must still come out square. The third also flies along z, so the
    // vertical is no substitute there.
    const Case cases[] = {
        {"glancing", {0.3f, -0.4f, 0}, {0.3f, 0.4f, 0}},
        {"straight back", {0, -0.5f, 0}, {0, 0.5f, 0}},
        {"straight down and up", {0, 0, -0.5f}, {0, 0, 0.5f}},
    };
    Matrix old;
    old.SetTranslation(Vertex3(1, 2, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix frame = LaserBolt::FlightFrame(old, c.oldVelocity, c.newVelocity);
        const Vertex3 x = frame.GetXAxis();
        const Vertex3 y = frame.GetYAxis();
        const Vertex3 z = frame.GetZAxis();
        // Forward is -y, so the y axis has to point against the new flight.
        const Vertex3 back = c.newVelocity.Normalize() * -1.0f;
        EXPECT_NEAR(y.Distance(back), 0.0f, 1e-5f) << "forward (-y) is the new flight";
        EXPECT_NEAR(x.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(x.Dot(y), 0.0f, 1e-5f);
        // Comparing z with x cross y also rules out a mirrored frame, which the length and
        // right-angle checks would let pass.
        EXPECT_NEAR(z.Distance(x.Cross(y)), 0.0f, 1e-5f);
        EXPECT_EQ(frame.GetTranslation(), Vertex3(1, 2, 3));
    }
    // (0.3, -0.4, 0) cross (0.3, 0.4, 0) is (0, 0, 0.24); made a unit vector and negated, that is
    // (0, 0, -1).
    const Matrix glancing = LaserBolt::FlightFrame(old, cases[0].oldVelocity, cases[0].newVelocity);
    EXPECT_NEAR(glancing.GetXAxis().Distance(Vertex3(0, 0, -1)), 0.0f, 1e-5f)
        << "minus the unit cross product of old and new velocity";
}
