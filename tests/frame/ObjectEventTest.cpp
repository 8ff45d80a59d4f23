// Objects entering and leaving the game: registration, announcement to the AI library, the
// player, scheduled removal, the registries of troops and targeted objects, and the ids that
// keep stale events away from removed objects and from the objects that reuse their blocks.
#include <gtest/gtest.h>

#include "EventWorld.h"
#include "actors/Character.h"
#include "actors/HeldWeapon.h"
#include "actors/MotionEvents.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "core/CAIGameMessages.h"
#include "stream/LevelLifetime.h"

namespace {

// The arguments of the last callback, and how often it has run since the test reset it.
struct CallbackCall {
    int32_t id = 0;
    intptr_t argument = 0;
    int32_t time = 0;
    int count = 0;
};
// Global because the callback is a plain function pointer and cannot carry a reference to a test's
// local variable.
CallbackCall lastCallback;

void RecordCallback(int32_t id, intptr_t argument, int32_t time) {
    // The old count is read while the new value is being built, before the assignment replaces it.
    lastCallback = {id, argument, time, lastCallback.count + 1};
}

// A world object that counts its destructions.
class CountedObject : public WorldObject {
public:
    // The counter is held by reference, so it must outlive every object that counts into it.
    explicit CountedObject(int& destroyed)
        : WorldObject(nullptr, Location4D(), 0, 0), destroyed_(destroyed) {}
    ~CountedObject() override { ++destroyed_; }

private:
    int& destroyed_;
};

}  // namespace

// Offers two ways in: AddEvent only builds the event, for tests that set more on it or never run
// it, and Add also runs it and returns the new id.
class ObjectEvents : public EventWorld {
protected:
    // The event takes ownership of the object. The level's serial goes with the room pointer, so
    // that an event that outlives its level can be recognised before the room is touched.
    std::unique_ptr<AddObjectEvent> AddEvent(std::unique_ptr<WorldObject> object, int32_t flags) {
        return MakeEvent<AddObjectEvent>(std::move(object), RoomOne(), flags,
                                         game_->GetLevel()->GetSerial());
    }

    // Registers the object through its add-object event at the time; its id.
    int32_t Add(std::unique_ptr<WorldObject> object, int32_t flags = 0, int32_t time = 100) {
        // Read before the event runs. It is the object's id only if the event really registers it,
        // so this helper suits adds that are expected to succeed.
        const int32_t id = game_->Objects().PeekNextObjectId();
        Run(AddEvent(std::move(object), flags), time);
        return id;
    }
};

// An object is announced if it carries the announce flag, is the player, or has a target id; the
// third case has no flags and is announced for its target id 12 alone.
TEST_F(ObjectEvents, AddingRegistersAnnouncesAndMakesThePlayerByFlags) {
    const struct {
        const char* what;
        int32_t flags;
        int32_t targetId;
        bool announced;
        bool player;
    } cases[] = {
        {"plain object", 0, 0, false, false},
        {"AI-controlled NPC", AddObjectEvent::kAnnounce, 0, true, false},
        {"object the mission names", 0, 12, true, false},
        {"player", AddObjectEvent::kPlayer, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The messages of the previous case would otherwise be counted with this one's.
        sent_.clear();
        std::unique_ptr<WorldObject> made = NewObject(c.targetId);
        WorldObject* object = made.get();
        auto event = AddEvent(std::move(made), c.flags);
        // An arbitrary value that the create message must hand on unchanged, next to the newly
        // given id.
        event->SetOldId(-77);
        const int32_t id = game_->Objects().PeekNextObjectId();
        Run(std::move(event), 300);

        EXPECT_EQ(game_->Objects().FindObject(id), object);
        EXPECT_EQ(object->GetId(), id);
        EXPECT_TRUE(RoomOne()->ContainsObject(object));
        // The location points back to its object, so code that holds only a location can reach the
        // object.
        EXPECT_EQ(object->GetLocation().owner, object);
        // One add uses up exactly one id.
        EXPECT_EQ(game_->Objects().PeekNextObjectId(), id + 1);

        ASSERT_EQ(sent_.size(), c.announced ? 1u : 0u);
        if (c.announced) {
            ASSERT_EQ(sent_[0]->GetType(), NPC_CREATE);
            const auto& created = static_cast<const CAICreateMsg&>(*sent_[0]);
            EXPECT_EQ(created.GetOldID(), -77);
            EXPECT_EQ(created.GetNewID(), id);
            EXPECT_EQ(created.GetTime(), 300u);
            EXPECT_NE(created.GetInfo(), nullptr);
        }
        // Checked in both directions: the first three objects must not become the player, and the
        // view must follow the player alone.
        EXPECT_EQ(game_->Objects().GetPlayer() == object, c.player);
        EXPECT_EQ(game_->View().GetViewLocation() == &object->GetLocation(), c.player);
    }
    // All four objects are still registered, but only the one with a target id other than 0 is
    // listed.
    const auto targeted = game_->Objects().GetTargetedObjects();
    ASSERT_EQ(targeted.size(), 1u);
    EXPECT_EQ(targeted[0]->GetTargetId(), 12);
}

TEST_F(ObjectEvents, CallbackRunsAndRemovalIsScheduled) {
    lastCallback = {};
    std::unique_ptr<WorldObject> made = NewObject();
    WorldObject* object = made.get();
    auto event = AddEvent(std::move(made), 0);
    event->SetCallback(&RecordCallback, 42);
    // An absolute game time, not a delay: the object added at 300 goes at 900, not at 1200.
    event->SetRemovalTime(900);
    const int32_t id = game_->Objects().PeekNextObjectId();
    Run(std::move(event), 300);

    EXPECT_EQ(lastCallback.count, 1);
    EXPECT_EQ(lastCallback.id, id);
    EXPECT_EQ(lastCallback.argument, 42);
    EXPECT_EQ(lastCallback.time, 300);

    // The return value is the number of events run. The limit is exclusive, so 900 runs nothing
    // and 901 runs the removal.
    EXPECT_EQ(testsupport::RunGameTimeUntil(*game_, 900), 0) << "removal is due at 900";
    EXPECT_EQ(game_->Objects().FindObject(id), object);
    EXPECT_EQ(testsupport::RunGameTimeUntil(*game_, 901), 1);
    EXPECT_EQ(game_->Objects().FindObject(id), nullptr);
    EXPECT_FALSE(RoomOne()->ContainsObject(object));
}

// Ownership passes to the event, so each way of not entering the game must free the object exactly
// once; the counter rises by one per case.
TEST_F(ObjectEvents, ObjectsThatNeverEnterAreFreed) {
    // The level the event was made for is gone.
    int destroyed = 0;
    // Opened and closed at once, which gives a serial that was valid and no longer is.
    const uint64_t deadLevel = LevelLifetime::Open();
    LevelLifetime::Close(deadLevel);
    Run(MakeEvent<AddObjectEvent>(std::make_unique<CountedObject>(destroyed), RoomOne(),
                                  AddObjectEvent::kPlayer, deadLevel),
        100);
    // The room pointer in this event is good, so it is the serial alone that keeps the object out.
    EXPECT_EQ(destroyed, 1);

    // The event is dropped without running (a queue cleared at the end of the run).
    AddEvent(std::make_unique<CountedObject>(destroyed), 0).reset();
    // Until it runs, the event owns the object, and destroying the one frees the other.
    EXPECT_EQ(destroyed, 2);

    // No such room.
    EXPECT_EQ(
        AddObjectEvent::ForCurrentLevel(*game_, std::make_unique<CountedObject>(destroyed), 5, 0),
        nullptr);
    // No event comes back, yet the object handed over is freed, so the caller has nothing left to
    // clean up.
    EXPECT_EQ(destroyed, 3);

    EXPECT_EQ(game_->Objects().GetObjectCount(), 0u);
    // The first event carried the player flag, and even that must leave no trace.
    EXPECT_EQ(game_->Objects().GetPlayer(), nullptr);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(ObjectEvents, StaleEventsLeaveAReusedBlockAlone) {
    std::unique_ptr<WorldObject> made = NewObject();
    WorldObject* first = made.get();
    const int32_t firstId = Add(std::move(made));
    // Both events are made while the first object is alive and run only after another object has
    // taken its place.
    auto staleRemoval = MakeEvent<RemoveObjectEvent>(firstId);
    // Made from a reference, but it must remember the object by id: the address alone will soon
    // belong to the second object.
    auto staleVelocity = MakeEvent<SetObjectVelocityEvent>(*first, Vertex3(1, 0, 0));

    EXPECT_TRUE(game_->Objects().RemoveObject(firstId));
    EXPECT_FALSE(game_->Objects().RemoveObject(firstId)) << "removing twice";
    EXPECT_EQ(game_->Objects().FindObject(firstId), nullptr);

    made = NewObject();
    WorldObject* second = made.get();
    // The rest proves something only if the address is reused, hence an assertion that ends the
    // test otherwise.
    ASSERT_EQ(second, first) << "the pool hands the same block out again";
    const int32_t secondId = Add(std::move(made));
    // Blocks are reused, ids are not; this difference is what makes an old event recognisable.
    EXPECT_NE(secondId, firstId);

    Run(std::move(staleRemoval), 200);
    Run(std::move(staleVelocity), 200);
    EXPECT_EQ(game_->Objects().FindObject(secondId), second);
    EXPECT_TRUE(RoomOne()->ContainsObject(second));
    // Still at rest, so the (1, 0, 0) meant for the first object did not reach it.
    EXPECT_EQ(second->GetLocation().velocity, Vertex3());

    EXPECT_TRUE(game_->Objects().RemoveObject(secondId));
    EXPECT_EQ(game_->Objects().GetObjectCount(), 0u);
}

TEST_F(ObjectEvents, RemovingThePlayerForgetsTheView) {
    std::unique_ptr<WorldObject> made = NewObject();
    WorldObject* player = made.get();
    const int32_t id = Add(std::move(made), AddObjectEvent::kPlayer);
    ASSERT_EQ(game_->View().GetViewLocation(), &player->GetLocation());

    Run(MakeEvent<RemoveObjectEvent>(id), 200);
    EXPECT_EQ(game_->Objects().GetPlayer(), nullptr);
    // The view points into the player's own location, so it must be cleared with the player or it
    // would point into a freed object.
    EXPECT_EQ(game_->View().GetViewLocation(), nullptr);
    // Events for the view location now find nothing to act on.
    Run(MakeEvent<AddVelocityEvent>(kViewLocationId, Vertex3(0, 1, 0)), 300);
    // A velocity change that finds its object posts an update, so an empty queue shows that
    // nothing was found.
    EXPECT_TRUE(game_->GameTimeQueue().Empty());
}

// Order matters throughout: teammates are counted and troops are cycled in the order in which they
// were added.
TEST_F(ObjectEvents, TroopListCountsTeammatesAndCycles) {
    auto troop = [this](int32_t team, int32_t squad) {
        Location4D location;
        location.SetRoomID(1);
        auto character = std::make_unique<Character>(nullptr, location, nullptr, 0, 0);
        character->GetState().SetTeam(team);
        character->GetState().SetSquad(squad);
        Character* added = character.get();
        game_->Objects().AddObject(RoomOne(), std::move(character));
        return added;
    };
    Character* a = troop(1, 1);
    Character* b = troop(2, 1);
    Character* c = troop(1, 1);
    // Same team and squad as a and c, so that only being the player can exclude it from the count.
    Character* player = troop(1, 1);
    game_->Objects().SetPlayer(player);
    // Not a troop, but it has a target id, so it belongs in the list of targeted objects and not
    // in the list of troops.
    const int32_t boxId = game_->Objects().AddObject(RoomOne(), NewObject(3));

    // For team 1, squad 1, a is the first match, b is passed over for its team and c is the
    // second; a third does not exist. Team -1 ignores the squad as well: a, b, c makes c the
    // third.
    const struct {
        int32_t team, side, n;
        Character* expected;
    } cases[] = {
        {1, 1, 1, a},  {1, 1, 2, c},       {1, 1, 3, nullptr},  // the player never counts
        {2, 1, 1, b},  {1, 2, 1, nullptr},                      // squad must match too
        {-1, 9, 3, c},                                          // every character counts
        {2, 1, 0, a},  {5, 5, -4, a},                           // n <= 0: the first troop
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.team << "," << k.side << "," << k.n);
        EXPECT_EQ(game_->Objects().FindTeammate(k.team, k.side, k.n), k.expected);
    }

    const ObjectRegistry& objects = game_->Objects();
    EXPECT_EQ(objects.GetTroops().size(), 4u) << "the box is not a troop";
    // The index starts at 0 and wraps after the fourth troop: 1, 2, 3, 0, 1. Unlike the teammate
    // count, the cycle includes the player.
    for (int32_t expected : {1, 2, 3, 0, 1}) {
        game_->Objects().NextTroop();
        EXPECT_EQ(objects.GetCycledTroopIndex(), expected);
    }
    // Index 1 is the second troop added.
    EXPECT_EQ(objects.GetCycledTroop(), b);

    EXPECT_TRUE(game_->Objects().RemoveObject(b->GetId()));
    EXPECT_TRUE(game_->Objects().RemoveObject(boxId));
    // The remaining troops keep their order when one is taken out of the middle.
    EXPECT_EQ(objects.GetTroops(), (std::vector<WorldObject*>{a, c, player}));
    EXPECT_TRUE(objects.GetTargetedObjects().empty());
    EXPECT_EQ(game_->Objects().FindTeammate(2, 1, 1), nullptr);
}

TEST_F(ObjectEvents, ATroopBecomingThePlayerTakesUpItsFirstPersonWeapon) {
    roomfix::WriteTextFile("GUN.ROF", "[Info]\nType=Weapon\n");
    roomfix::WriteTextFile("SOLDIER.ROF", "[Info]\nType=Troop\n[Weapons]\n1=gun.rof\n");
    // Both files must be written before this call, as the soldier's weapon entry refers to
    // gun.rof.
    auto* soldier = static_cast<TroopDesc*>(game_->Assets().GetDescription("soldier"));
    ASSERT_NE(soldier, nullptr);
    ObjDesc* gun = game_->Assets().FindDescription("gun.rof");
    ASSERT_NE(gun, nullptr);

    // Made with the soldier's description, which names the weapon; the troops of the test above
    // have no description.
    auto troop = [&] {
        Location4D location;
        location.SetRoomID(1);
        return std::make_unique<Character>(soldier, location, nullptr, 0, 0);
    };
    std::unique_ptr<Character> made = troop();
    Character* first = made.get();
    Add(std::move(made), AddObjectEvent::kPlayer);
    HeldWeapon* firstWeapon = game_->View().GetFirstPersonWeapon();
    ASSERT_NE(firstWeapon, nullptr);
    EXPECT_EQ(static_cast<ObjDesc*>(firstWeapon->GetDescription()), gun);
    // The owner is the troop, although the weapon belongs to the view.
    EXPECT_EQ(firstWeapon->GetOwner(), first);
    EXPECT_NE(firstWeapon, first->GetWeapon()) << "the view's own copy";

    // The next player replaces it (the old one is freed).
    made = troop();
    Character* second = made.get();
    const int32_t secondId = Add(std::move(made), AddObjectEvent::kPlayer);
    ASSERT_NE(game_->View().GetFirstPersonWeapon(), nullptr);
    // Told apart by its owner, not by its address, because the freed weapon's block could be
    // handed out again.
    EXPECT_EQ(game_->View().GetFirstPersonWeapon()->GetOwner(), second);

    // The first troop is still in the game, but the view does not fall back to a weapon for it.
    EXPECT_TRUE(game_->Objects().RemoveObject(secondId));
    EXPECT_EQ(game_->View().GetFirstPersonWeapon(), nullptr) << "no weapon without its holder";
}
