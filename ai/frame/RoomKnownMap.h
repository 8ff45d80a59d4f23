// The rooms one NPC knows of and has searched.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>

struct RoomKnown {
    static constexpr int32_t kKnown = 1;
    static constexpr int32_t kSearched = 2;

    int32_t m_lRoom = 0;
    int32_t m_iFlags = 0;

    void Save(std::ostream& out) const;
    void Load(std::istream& in);
};

class RoomKnownMap {
public:
    RoomKnown* Find(int32_t room) const;
    void MarkKnown(int32_t room);
    void MarkSearched(int32_t room);
    // Takes ownership unless the room is present; returns false (and frees nothing) then.
    bool Add(std::unique_ptr<RoomKnown> room);
    void Remove(int32_t room);
    void Clear() { m_rooms.clear(); }
    size_t Size() const { return m_rooms.size(); }

    auto begin() const { return m_rooms.begin(); }
    auto end() const { return m_rooms.end(); }

    void Save(std::ostream& out) const;
    // Replaces the contents only when the whole form was read.
    void Load(std::istream& in);

private:
    RoomKnown& Touch(int32_t room);

    std::map<int32_t, std::unique_ptr<RoomKnown>> m_rooms;
};
