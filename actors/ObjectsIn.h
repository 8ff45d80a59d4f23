/*
 * Lets a range-for walk a room's object list with each entry already cast to WorldObject. Nothing
 * is copied: the iterators wrap those of the room's own std::list, so changes to the room show
 * through. The cast is unchecked and relies on the room listing only world objects.
 */
#pragma once
// The objects standing in a room, as the world objects that they all are: a view of the room's
// list that lives no longer than the room.
#include <cstddef>
#include <iterator>
#include <list>

#include "actors/WorldObject.h"
#include "level/Room.h"

class ObjectsIn {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WorldObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = WorldObject* const*;
        using reference = WorldObject*;

        Iterator() = default;
        explicit Iterator(std::list<RoomObject*>::const_iterator at) : at_(at) {}
        WorldObject* operator*() const { return static_cast<WorldObject*>(*at_); }
        // Removing the object an iterator stands on invalidates that iterator, so step past it
        // first.
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const Iterator& other) const = default;

    private:
        std::list<RoomObject*>::const_iterator at_;
    };

    explicit ObjectsIn(const Room& room) : objects_(room.Objects()) {}

    Iterator begin() const { return Iterator(objects_.begin()); }
    Iterator end() const { return Iterator(objects_.end()); }
    std::size_t size() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // The room must not be empty; test empty() beforehand.
    WorldObject* front() const { return static_cast<WorldObject*>(objects_.front()); }

private:
    const std::list<RoomObject*>& objects_;
};
