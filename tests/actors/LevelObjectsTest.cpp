/*
 * Checks how the numbered entries of a level's object file become objects in rooms, and how a
 * broken file is refused. The placement tests load a World from the file's text, run the real-time
 * queue, because loading only posts the objects as events, and then look into the rooms. The
 * refusal test calls Load directly on text held in memory and expects a ZelError with nothing left
 * in the queue. The last test sees the same kind of error from outside, as a level that fails to
 * load.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "actors/Character.h"
#include "actors/DestroyableObject.h"
#include "actors/LevelObjects.h"
#include "actors/ObjectsIn.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "tests/actors/ProjectileTestWorld.h"
#include "world/ZelAnchor.h"

using projfix::World;

namespace {

std::vector<WorldObject*> ObjectsOf(World& world, int n) {
    auto objects = ObjectsIn(world.room(n));
    return {objects.begin(), objects.end()};
}

// The one object of the type in room n, or null.
WorldObject* OneOf(World& world, int n, int type) {
    // A second object of the type is reported as a failure but does not stop the search, so the
    // last one found is returned.
    WorldObject* found = nullptr;
    for (WorldObject* object : ObjectsIn(world.room(n))) {
        if (object->GetType() == type) {
            EXPECT_EQ(found, nullptr) << "more than one of type " << type;
            found = object;
        }
    }
    return found;
}

}  // namespace

// Only entries 1 and 2 of room 1 can be placed. Entry 5 names an anchor the room lacks, and its
// Pos5 is not used as a fallback.
TEST(LevelObjects, PlacesTroopsAndDestroyablesAtAnchorsAndPositions) {
    World world("lob-place",
                "[Room1]\nObjCount=6\n"
                "Type1=Soldier.rof\nAnchor1=1\nTargetID1=5\n"
                "Type2=Crate.rof\nPos2=30 40 0\n"
                "Anchor3=1\n"
                "Type4=Door.rof\nPos4=1 1 1\n"
                "Type5=Soldier.rof\nAnchor5=7\nPos5=5 5 5\n"
                "Type6=Crate.rof\n"
                "[Room2]\nObjCount=1\nType1=Crate.rof\nPos1=-5 -6 0\n"
                "[Room4]\nObjCount=1\nType1=Crate.rof\nPos1=0 0 0\n");
    // Entries that are skipped do not fail the load, and neither does [Room4], whose room this
    // three-room level does not have.
    ASSERT_TRUE(world.Loaded());
    EXPECT_TRUE(world.room(1).Objects().empty()) << "objects enter when their events run";
    world.RunRealTime();

    const Matrix anchor = world.room(1).GetZelRoom()->FindAnchor(1)->GetMatrix();
    EXPECT_EQ(ObjectsOf(world, 1).size(), 2u)
        << "no type, a door, a missing anchor and no placement skip";
    WorldObject* soldier = OneOf(world, 1, Character::kType);
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->GetLocation().GetMatrix(), anchor);
    EXPECT_EQ(soldier->GetTargetId(), 5);
    WorldObject* crate = OneOf(world, 1, DestroyableObject::kType);
    ASSERT_NE(crate, nullptr);
    // The crate's entry has no TargetID2, and the soldier's 5 must not carry over to it the way
    // the orientation does.
    EXPECT_EQ(crate->GetTargetId(), 0);
    // A position keeps the orientation the previous entry left in the shared placement.
    Matrix expected = anchor;
    // Replaces only the translation, so the anchor's rotation stays in the expected matrix.
    expected.SetTranslation(Vertex3(30, 40, 0));
    EXPECT_EQ(crate->GetLocation().GetMatrix(), expected);

    const auto room2 = ObjectsOf(world, 2);
    ASSERT_EQ(room2.size(), 1u);
    EXPECT_EQ(room2[0]->GetLocation().GetRoomID(), 2);
    EXPECT_EQ(room2[0]->GetLocation().GetPosition(), Vertex3(-5, -6, 0));
    EXPECT_TRUE(ObjectsOf(world, 3).empty());
}

// Counterpart of the inherited orientation above: with no earlier entry to leave one behind, the
// shared placement still has its starting rotation. The coordinates are exact in binary, so the
// matrices can be compared with ==.
TEST(LevelObjects, FirstPositionedEntryHasTheIdentityOrientation) {
    World world("lob-identity", "[Room3]\nObjCount=1\nType1=Crate.rof\nPos1=1.5 -2 0.25\n");
    ASSERT_TRUE(world.Loaded());
    world.RunRealTime();
    const auto room3 = ObjectsOf(world, 3);
    ASSERT_EQ(room3.size(), 1u);
    Matrix expected;
    expected.SetTranslation(Vertex3(1.5f, -2, 0.25f));
    EXPECT_EQ(room3[0]->GetLocation().GetMatrix(), expected);
}

TEST(LevelObjects, BadEntriesAreRefusedNamingTheFileAndPlaceNothing) {
    struct Case {
        const char* what;
        const char* text;
        const char* mentions;
    };
    // Each file starts with a good entry, which must not be posted either.
    const std::string good = "[Room1]\nType1=Crate.rof\nPos1=0 0 0\n";
    // Each text continues the [Room1] section of the good entry. The huge count sits in [Room2]
    // behind a complete room 1, so it also shows that an error in a later room holds back the
    // objects of an earlier one.
    const Case cases[] = {
        {"negative count", "ObjCount=-1\n[Room2]\nObjCount=-1\n", "[Room1] ObjCount -1"},
        {"huge count", "ObjCount=1\n[Room2]\nObjCount=2000000000\n", "ObjCount 2000000000"},
        {"short position", "ObjCount=2\nType2=Crate.rof\nPos2=1 2\n", "[Room1] Pos2 \"1 2\""},
        {"words for numbers", "ObjCount=2\nType2=Crate.rof\nPos2=a b c\n", "Pos2"},
        {"missing description", "ObjCount=2\nType2=Nothing.rof\nPos2=1 2 3\n", "NOTHING.ROF"},
    };
    World world("lob-errors", "");
    ASSERT_TRUE(world.Loaded());
    world.game().RealTimeQueue().Clear();  // the level load's own start event
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream text(good + c.text);
        const fwini file(text);
        try {
            LevelObjects(world.game(), world.level()).Load(file, 3, "broken.LOB");
            // Reached only when Load returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const ZelError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("broken.LOB"), std::string::npos) << message;
            // The message must name the offending key or file; a missing description appears in
            // upper case, although the entry spells it Nothing.rof.
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
        EXPECT_TRUE(world.game().RealTimeQueue().Empty());
    }
}

// Pos1 has two numbers instead of three. The error must end the whole load, with no partly built
// level left in the game.
TEST(LevelObjects, ALevelWhoseObjectFileIsBrokenDoesNotLoad) {
    World world("lob-level", "[Room1]\nObjCount=1\nType1=Crate.rof\nPos1=1 2\n");
    EXPECT_FALSE(world.Loaded());
    EXPECT_EQ(world.game().GetLevel(), nullptr);
}
