// The default player made at the end of a level load, and the visibility pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "actors/Character.h"
#include "actors/Roster.h"
#include "core/CAIGameMessages.h"
#include "link/AIHost.h"
#include "tests/actors/LevelStartWorld.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

using lsfix::LevelStartWorld;

namespace {

bool NearlySame(const Vertex3& a, const Vertex3& b) {
    // Compares the squared length, so 1e-8 here means a distance of 1e-4.
    return (a - b).LengthSquared() < 1e-8f;
}

// A visibility message cut down to what the tests compare. The time is left out and checked
// separately where it matters; the defaulted == lets whole vectors be compared.
struct Seen {
    bool visible;
    int32_t spotter;
    int32_t spotted;
    bool operator==(const Seen&) const = default;
};

// Keeps the messages in the order Sent returns them, and the tests compare the vectors element by
// element, so the order of the two directions is checked as well.
std::vector<Seen> VisibilityMessages(const LevelStartWorld& world) {
    std::vector<Seen> seen;
    for (const auto* message : world.Sent<CAIPlayerVisibleMsg>())
        seen.push_back({message->IsVisible(), message->GetSpotterID(), message->GetSpottedID()});
    return seen;
}

// Reads the observer's stored list of ids and tests no geometry, so the answer can lag behind a
// move until the pair is checked again.
bool Sees(const Character& observer, const Character& target) {
    const auto& list = observer.SeenList();
    return std::find(list.begin(), list.end(), target.GetId()) != list.end();
}

}  // namespace

TEST(DefaultPlayer, MadeWithoutAnAILibraryAtTheRoomCameraFromTheRoster) {
    lsfix::Options options;
    options.bindLibrary = false;
    options.viewAlways = false;  // no library: made whatever ViewAlways says
    LevelStartWorld world("player", options);
    ASSERT_TRUE(world.Loaded());
    EXPECT_EQ(world.game().Objects().GetPlayer(), nullptr) << "joins the world when its event runs";

    world.RunUntil(1);
    auto* player = dynamic_cast<Character*>(world.game().Objects().GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->GetState().GetName(), roster::kDefaultPlayerName);
    EXPECT_EQ(player->GetState().GetAccuracy(), 70.0f) << "the roster's state";
    // Compares addresses: the view must refer to the player's own location and not to a copy, so
    // that it moves with the player.
    EXPECT_EQ(world.game().View().GetViewLocation(), &player->GetLocation());
    EXPECT_EQ(player->GetLocation().GetRoomID(), world.level().GetStartRoomIndex());

    // The camera looks along its -z with y up; the player faces its -y with z up.
    const Matrix& camera = world.level().GetStartRoom()->GetZelRoom()->GetCamera()->GetMatrix();
    const Matrix& placement = player->GetLocation().GetMatrix();
    EXPECT_TRUE(NearlySame(placement.GetYAxis(), camera.GetZAxis()));
    EXPECT_TRUE(NearlySame(placement.GetZAxis(), camera.GetYAxis()));
    // The player's position is 4 units below the camera along the room's z axis, whichever way the
    // camera is tilted.
    EXPECT_TRUE(NearlySame(placement.GetTranslation(), camera.GetTranslation() - Vertex3(0, 0, 4)));
}

// The default options bind a library and leave viewAlways off, so the first world gets no player
// and the second differs from it in that one setting.
TEST(DefaultPlayer, WithALibraryOnlyWhenViewAlwaysIsSet) {
    {
        LevelStartWorld world("bound-noview");
        ASSERT_TRUE(world.Loaded());
        world.RunUntil(1);
        EXPECT_EQ(world.game().Objects().GetPlayer(), nullptr);
        // An ASSERT, because the next line indexes the first message and would read past the end
        // of an empty list.
        ASSERT_EQ(world.Sent<CAIMissionStart>().size(), 1u);
        EXPECT_STREQ(world.Sent<CAIMissionStart>()[0]->GetLevelName(), "test.lev");
    }
    lsfix::Options options;
    options.viewAlways = true;
    LevelStartWorld world("bound-view", options);
    world.RunUntil(1);
    ASSERT_NE(world.game().Objects().GetPlayer(), nullptr);
    ASSERT_EQ(world.Sent<CAICreateMsg>().size(), 1u) << "the player is announced to the library";
}

TEST(DefaultPlayer, WithoutARosterEntryOrDescriptionTheLevelStillLoads) {
    lsfix::Options options;
    options.bindLibrary = false;
    options.roster = false;
    LevelStartWorld world("no-roster", options);
    EXPECT_TRUE(world.Loaded()) << "the default description is missing: no player, no failure";
    world.RunUntil(1);
    EXPECT_EQ(world.game().Objects().GetPlayer(), nullptr);
}

TEST(VisibilityPass, ReportsEachChangeOnceInBothDirections) {
    LevelStartWorld world("sight");
    ASSERT_TRUE(world.Loaded());
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(1, {50, 0, 0}, 2);
    // Drops what loading and adding the soldiers sent, so that the lists below hold the messages
    // of the pass alone.
    world.sent.clear();

    world.game().Sight().VisibilityPass(10);
    EXPECT_EQ(VisibilityMessages(world),
              (std::vector<Seen>{{true, a.GetId(), b.GetId()}, {true, b.GetId(), a.GetId()}}));
    EXPECT_EQ(world.Sent<CAIPlayerVisibleMsg>()[0]->GetTime(), 10u);
    world.sent.clear();
    world.game().Sight().VisibilityPass(20);
    EXPECT_TRUE(world.sent.empty()) << "unchanged: nothing sent";

    // Behind the +y wall both lose sight: one message per direction.
    b.GetLocation().SetPosition({0, 150, 0}, 20);
    // b still belongs to room 1 although y 150 lies past the wall at y 100, so it is the wall
    // between the two that ends the sight, not a change of room.
    world.game().Sight().VisibilityPass(30);
    EXPECT_EQ(VisibilityMessages(world),
              (std::vector<Seen>{{false, a.GetId(), b.GetId()}, {false, b.GetId(), a.GetId()}}));
    EXPECT_FALSE(Sees(a, b));
    EXPECT_FALSE(Sees(b, a));
}

TEST(VisibilityPass, SoldiersSeeEachOtherThroughTheDoorwayBetweenTheirRooms) {
    // Room 2 lies beyond room 1's +x portal (x 100, y -30..30), its own origin 200 further on.
    LevelStartWorld world("doorway");
    ASSERT_TRUE(world.Loaded());
    // In room 1's coordinates b stands at x 150, since its local -50 counts from an origin 200
    // further on. The line from a at (-50, 0) to (150, 0) crosses the portal plane x 100 at y 0,
    // inside the opening of -30..30.
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(2, {-50, 0, 0}, 2);
    // In room 1's coordinates c is at (150, 90). The line from a reaches x 100 after 150 of its
    // 200 units, at y 67.5, well outside the opening. Being on b's team, c is not tested against
    // b.
    Character& c = world.AddSoldier(2, {-50, 90, 0}, 2);  // beside the doorway, behind the wall
    world.sent.clear();

    world.game().Sight().VisibilityPass(10);
    EXPECT_EQ(VisibilityMessages(world),
              (std::vector<Seen>{{true, a.GetId(), b.GetId()}, {true, b.GetId(), a.GetId()}}));
    EXPECT_TRUE(Sees(a, b) && Sees(b, a));
    EXPECT_FALSE(Sees(a, c) || Sees(c, a)) << "the wall beside the doorway hides c";

    // b steps aside out of the doorway's line: both lose sight.
    world.sent.clear();
    // b now stands where c does, so the same sum applies: the line meets the portal plane at y
    // 67.5 and hits the wall.
    b.GetLocation().SetPosition({-50, 90, 0}, 20);
    world.game().Sight().VisibilityPass(30);
    EXPECT_EQ(VisibilityMessages(world),
              (std::vector<Seen>{{false, a.GetId(), b.GetId()}, {false, b.GetId(), a.GetId()}}));
}

TEST(VisibilityPass, SameTeamAndNoTeamAreNeverTested) {
    LevelStartWorld world("teams");
    world.AddSoldier(1, {-50, 0, 0}, 1);
    world.AddSoldier(1, {50, 0, 0}, 1);
    // This soldier's team differs from the others' team 1, so comparing teams alone would let the
    // pair through; a negative team has to be ruled out by itself.
    world.AddSoldier(1, {0, 50, 0}, -1);
    world.sent.clear();
    world.game().Sight().VisibilityPass(10);
    EXPECT_TRUE(world.sent.empty());
}

TEST(VisibilityPass, ADeadTargetStaysSeenUntilThePairIsTestedAgain) {
    LevelStartWorld world("dead");
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(1, {50, 0, 0}, 2);
    world.game().Sight().VisibilityPass(10);
    ASSERT_TRUE(Sees(a, b) && Sees(b, a));
    world.sent.clear();

    // b is both killed and moved behind the wall. Had the pass still tested the pair, the lost
    // sight would have sent a message, so silence shows that the pair was skipped.
    b.GetState().SetHealth(0.0f, 15);
    b.GetLocation().SetPosition({0, 150, 0}, 15);
    world.game().Sight().VisibilityPass(20);
    EXPECT_TRUE(world.sent.empty()) << "the dead take no part in the pass";
    EXPECT_TRUE(Sees(a, b));

    // A direct call does not filter out the dead as the pass does. It updates a's side, which
    // loses b, but sends nothing for b and leaves b's own list as it was.
    world.game().Sight().CheckVisibility(a, b, 30);
    EXPECT_EQ(VisibilityMessages(world), (std::vector<Seen>{{false, a.GetId(), b.GetId()}}));
    EXPECT_TRUE(Sees(b, a)) << "a dead target's own seen set is no longer kept";
}

// Soldiers of three teams over the three rooms (1 and 2 joined by a doorway, 3 apart), moved
// between passes, one killed: each pass sends what testing every pair of the troops in turn
// sends, above all the losses of sight of those who leave for a room out of sight.
TEST(VisibilityPass, SendsWhatTestingEveryPairInTurnSends) {
    struct Placement {
        int room;
        Vertex3 point;
        int32_t team;
    };
    // A soldier's index in this table is its identity for the rest of the test: the moves and the
    // compared messages refer to it. Soldier 7 has team -1 and so never takes part.
    const std::vector<Placement> placements = {
        {1, {-50, 0, 0}, 1}, {2, {-50, 0, 0}, 2}, {2, {-50, 90, 0}, 2},
        {3, {0, 0, 0}, 2},   {1, {50, 50, 0}, 3}, {3, {50, 0, 0}, 1},
        {1, {0, -60, 0}, 2}, {2, {0, 0, 0}, -1},  {2, {-60, -20, 0}, 1}};
    struct Move {
        std::size_t soldier;
        int room;  // 0: killed where it stands
        Vertex3 point;
    };
    // One entry per pass. The empty first step reports the sightings of the starting places. Later
    // steps send soldier 1 from room 2 to room 3, bring 5 and 3 out of room 3, move 0 into it
    // while 6 is killed, and finally bring 1 and 0 back.
    const std::vector<std::vector<Move>> steps = {{},
                                                  {{1, 3, {0, 50, 0}}},
                                                  {{5, 1, {-50, 50, 0}}, {3, 2, {-50, -10, 0}}},
                                                  {{0, 3, {0, -50, 0}}, {6, 0, {}}},
                                                  {{1, 2, {-50, 0, 0}}, {0, 1, {-50, 0, 0}}}};

    // Two worlds with the same troops: one runs the pass, the other the plain loop over pairs that
    // serves as the reference. They have to be separate because every check changes the seen lists
    // that the next one starts from.
    LevelStartWorld pass("pass");
    LevelStartWorld walk("walk");
    ASSERT_TRUE(pass.Loaded() && walk.Loaded());
    std::vector<Character*> passing, walking;
    // Both worlds are filled in the same order, so index k stands for the same soldier in each.
    for (const Placement& p : placements) {
        passing.push_back(&pass.AddSoldier(p.room, p.point, p.team));
        walking.push_back(&walk.AddSoldier(p.room, p.point, p.team));
    }
    // Messages by the soldiers' places in the table, as ids differ between the worlds.
    const auto messages = [](const LevelStartWorld& world, const std::vector<Character*>& by) {
        const auto place = [&by](int32_t id) {
            for (std::size_t k = 0; k < by.size(); ++k) {
                if (by[k]->GetId() == id)
                    return static_cast<int32_t>(k);
            }
            // An id outside the table maps to -1, so a message about an unexpected object stays in
            // the list and does not vanish from the comparison.
            return -1;
        };
        std::vector<Seen> seen;
        for (const Seen& m : VisibilityMessages(world))
            seen.push_back({m.visible, place(m.spotter), place(m.spotted)});
        return seen;
    };
    // The reference loop needs this filter because CheckVisibility also tests a dead soldier when
    // called directly. It lets through the living with a team of 0 or more.
    const auto takesPart = [](const Character& c) {
        return c.GetState().GetHealthCode() != CharacterState::kDead && c.GetState().GetTeam() >= 0;
    };

    int32_t time = 10;
    std::size_t changes = 0;
    // Pass n runs at 10 + 10n and its moves are stamped 5 ms earlier: step 2 moves at 25 and
    // passes at 30.
    for (std::size_t step = 0; step < steps.size(); ++step, time += 10) {
        for (const Move& move : steps[step]) {
            for (Character* soldier : {passing[move.soldier], walking[move.soldier]}) {
                if (move.room == 0) {
                    soldier->GetState().SetHealth(0.0f, time - 5);
                } else {
                    // The point is given in the coordinates of the new room, so room and position
                    // have to change together.
                    soldier->GetLocation().SetRoomID(move.room);
                    soldier->GetLocation().SetPosition(move.point, time - 5);
                }
            }
        }
        // Cleared after the moves, so that anything a death or a move may send stays out of the
        // comparison.
        pass.sent.clear();
        walk.sent.clear();
        pass.game().Sight().VisibilityPass(time);
        const std::vector<WorldObject*> troops = walk.game().Objects().GetTroops();
        for (std::size_t i = 0; i < troops.size(); ++i) {
            auto& observer = static_cast<Character&>(*troops[i]);
            // Starting at i + 1 visits each pair once, which is enough because one CheckVisibility
            // call handles both directions of sight.
            for (std::size_t j = i + 1; j < troops.size(); ++j) {
                auto& target = static_cast<Character&>(*troops[j]);
                if (takesPart(observer) && takesPart(target) &&
                    observer.GetState().GetTeam() != target.GetState().GetTeam())
                    walk.game().Sight().CheckVisibility(observer, target, time);
            }
        }
        // The order of the messages is compared too, so the pass has to report pairs in the order
        // of this loop.
        EXPECT_EQ(messages(pass, passing), messages(walk, walking)) << "step " << step;
        changes += walk.sent.size();
        // Comparing the list sizes as well catches a seen list that changed without a message, or
        // a message sent without the change.
        for (std::size_t k = 0; k < passing.size(); ++k)
            EXPECT_EQ(passing[k]->SeenList().size(), walking[k]->SeenList().size()) << k;
    }
    // Two empty lists are equal as well, so without a minimum number of messages the test could
    // pass with nothing ever seen.
    EXPECT_GT(changes, 10u);
}

TEST(LineOfSight, RoomGeometryObjectsAndTheViewersRoom) {
    LevelStartWorld world("los");
    Character& a = world.AddSoldier(1, {-50, 0, 0}, 1);
    Character& b = world.AddSoldier(1, {50, 0, 0}, 2);
    world.AddSoldier(1, {0, 0, 0}, 3);  // between them
    // The checks go through the callback table with the host value, the way an AI library calls
    // into the game, and not straight to the sight code.
    const GameCallbackTable& callbacks = world.game().GetAIHost()->Callbacks();
    const uintptr_t host = world.game().GetAIHost()->HostValue();
    const Vertex3 bCentre(50, 0, 3.5f);

    // The soldier at the origin stands right on the line from a to b, yet with flag 0 characters
    // do not block it.
    EXPECT_TRUE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &bCentre, 1, 0));
    EXPECT_FALSE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &bCentre, 2, 0))
        << "the room argument must be the viewer's room";
    EXPECT_FALSE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &bCentre, 1, 1))
        << "a character in between blocks with flag 1";
    EXPECT_TRUE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &bCentre, 1, 2))
        << "but not when only destroyable objects may block";
    // The point is in plain view; the call fails because no object has the id 9999.
    EXPECT_FALSE(callbacks.CheckVisible(host, a.GetId(), 9999, &bCentre, 1, 0));

    // b still stands at (50, 0, 0) in the open, so the false result shows that the given point is
    // tested and not the target's position.
    const Vertex3 outside(0, 150, 3.5f);
    EXPECT_FALSE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &outside, 1, 0))
        << "the wall hides a point behind it";
    // A point within the target's width of the wall hit counts as seen (the hit is on it).
    b.GetLocation().SetPosition({0, 99.0f, 0}, 0);
    // The line from a meets the wall at y 100, about half a unit short of this point, which is
    // within b's width. The point at y 150 above was some 50 units behind the wall and failed.
    const Vertex3 atWall(0, 100.5f, 3.5f);
    EXPECT_TRUE(callbacks.CheckVisible(host, a.GetId(), b.GetId(), &atWall, 1, 0));
}
