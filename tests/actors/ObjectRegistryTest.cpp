// The object registry without a level: ids as handles (a removed object's id finds nothing, no
// id is given twice, also when the pool hands a freed block out again), the player's removal,
// and the serials of the weapons.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "actors/HeldWeapon.h"
#include "actors/ObjectRegistry.h"
#include "actors/WorldObject.h"
#include "core/Location4D.h"

namespace {

// No description and a default location will do: these tests look only at ids, pointers and
// counts.
std::unique_ptr<WorldObject> NewObject() {
    return std::make_unique<WorldObject>(nullptr, Location4D(), 0, 0);
}

class ObjectRegistryTest : public testing::Test {
protected:
    // Declared before registry_, so the mutex is built before the registry is handed it and
    // destroyed after it.
    std::recursive_mutex lock_;
    ObjectRegistry registry_{lock_};
};

TEST_F(ObjectRegistryTest, RemovedObjectsFindNothingAndNoIdIsGivenTwice) {
    const struct {
        const char* what;
        int added;
        std::vector<int> removed;  // indices into the objects added first
        bool clear;                // ClearObjects instead of the removals
        int addedAfter;
    } cases[] = {
        {"the last one goes", 3, {2}, false, 1},
        {"the first one goes", 3, {0}, false, 2},
        {"every one goes, then as many come", 2, {1, 0}, false, 2},
        {"the run ends and a new one starts", 3, {}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<int32_t> given;
        // The raw pointers serve to compare identity with what FindObject returns; the registry
        // owns the objects.
        std::vector<std::pair<int32_t, WorldObject*>> live;
        auto add = [&] {
            std::unique_ptr<WorldObject> object = NewObject();
            WorldObject* raw = object.get();
            // Read before the add, since adding uses the id up: the peeked id has to be the one
            // AddObject then gives.
            const int32_t expected = registry_.PeekNextObjectId();
            const int32_t id = registry_.AddObject(nullptr, std::move(object));
            EXPECT_EQ(id, expected);
            EXPECT_EQ(raw->GetId(), id);
            EXPECT_TRUE(given.insert(id).second) << "id " << id << " given twice";
            live.emplace_back(id, raw);
        };

        for (int i = 0; i < c.added; ++i)
            add();
        std::vector<int32_t> gone;
        if (c.clear) {
            for (const auto& [id, object] : live)
                gone.push_back(id);
            registry_.ClearObjects();
            live.clear();
        } else {
            // The ids are gathered before anything is removed, because the erase below shifts the
            // positions in live that c.removed refers to.
            for (int index : c.removed)
                gone.push_back(live[static_cast<std::size_t>(index)].first);
            for (int32_t id : gone) {
                EXPECT_TRUE(registry_.RemoveObject(id));
                EXPECT_FALSE(registry_.RemoveObject(id)) << "removing twice";
                std::erase_if(live, [id](const auto& entry) { return entry.first == id; });
            }
        }
        // The newcomers take the freed blocks of their size class: their ids are still new.
        for (int i = 0; i < c.addedAfter; ++i)
            add();

        // Looked up only after the newcomers are in, so an old id that led to a reused block would
        // show up here as a find.
        for (int32_t id : gone)
            EXPECT_EQ(registry_.FindObject(id), nullptr) << "id " << id;
        for (const auto& [id, object] : live)
            EXPECT_EQ(registry_.FindObject(id), object) << "id " << id;
        // In the order of the cases: 3 - 1 + 1 = 3, 3 - 1 + 2 = 4, 2 - 2 + 2 = 2 and 0 + 3 = 3.
        EXPECT_EQ(registry_.GetObjectCount(), live.size());
        EXPECT_EQ(registry_.FindObject(WorldObject::kUnregisteredId), nullptr);
        // All cases share the fixture's one registry, so each leaves it empty for the next one's
        // count.
        registry_.ClearObjects();
    }
}

TEST_F(ObjectRegistryTest, RemovingThePlayerForgetsItOnce) {
    int gone = 0;
    registry_.SetPlayerGoneHook([&gone] { ++gone; });
    const int32_t other = registry_.AddObject(nullptr, NewObject());
    std::unique_ptr<WorldObject> made = NewObject();
    // Set while the test still holds the object; the next line moves it into the registry, which
    // has to recognise it by its address on removal.
    registry_.SetPlayer(made.get());
    const int32_t player = registry_.AddObject(nullptr, std::move(made));

    EXPECT_TRUE(registry_.RemoveObject(other));
    EXPECT_EQ(gone, 0);
    ASSERT_NE(registry_.GetPlayer(), nullptr);
    EXPECT_TRUE(registry_.RemoveObject(player));
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(registry_.GetPlayer(), nullptr);

    // The end of the run forgets the player whatever it is.
    registry_.ClearObjects();
    // GetPlayer was already null, yet the hook runs again: clearing calls it without asking
    // whether a player is left, so the count goes from 1 to 2.
    EXPECT_EQ(gone, 2);
}

TEST_F(ObjectRegistryTest, WeaponSerialsFindTheWeaponOnlyWhileListed) {
    HeldWeapon first(nullptr, nullptr, 0);
    HeldWeapon second(nullptr, nullptr, 0);
    EXPECT_EQ(first.GetSerial(), HeldWeapon::kNoSerial) << "made without a game";

    const uint32_t a = registry_.AddWeapon(first);
    const uint32_t b = registry_.AddWeapon(second);
    EXPECT_NE(a, HeldWeapon::kNoSerial);
    EXPECT_NE(a, b);
    EXPECT_EQ(registry_.FindWeapon(a), &first);
    registry_.RemoveWeapon(a);
    EXPECT_EQ(registry_.FindWeapon(a), nullptr);
    // The same weapon listed again gets a fresh serial, so a serial kept from its first listing
    // stays dead.
    const uint32_t c = registry_.AddWeapon(first);
    EXPECT_NE(c, a) << "serials are never given twice";
    EXPECT_EQ(registry_.FindWeapon(b), &second);
    // The weapons are locals and go before the fixture's registry does, so both are taken off the
    // list first.
    registry_.RemoveWeapon(b);
    registry_.RemoveWeapon(c);
}

}  // namespace
