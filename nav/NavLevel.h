#pragma once
// The rooms whose nav nets a level load builds, numbered from 1. The level implements it.
class NavRoom;

class NavLevel {
public:
    virtual ~NavLevel() = default;

    virtual int GetRoomCount() const = 0;
    // Room 1..room count, else null.
    virtual NavRoom* GetNavRoom(int index) const = 0;
};
