/*
 * Keeps one record of flags per room id, made the first time a room is marked, and streams the map
 * as a count followed by the records in ascending id order.
 */
#include "ai/frame/RoomKnownMap.h"

#include "ai/frame/BinaryStream.h"

void RoomKnown::Save(std::ostream& out) const {
    binio::WriteI32(out, m_lRoom);
    binio::WriteI32(out, m_iFlags);
}

void RoomKnown::Load(std::istream& in) {
    m_lRoom = binio::ReadI32(in, "known room id");
    m_iFlags = binio::ReadI32(in, "known room flags");
}

RoomKnown* RoomKnownMap::Find(int32_t room) const {
    auto it = m_rooms.find(room);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

RoomKnown& RoomKnownMap::Touch(int32_t room) {
    // The subscript inserts an empty pointer for a new room; it is filled at once, so callers get
    // a real record.
    auto& slot = m_rooms[room];
    if (!slot) {
        slot = std::make_unique<RoomKnown>();
        slot->m_lRoom = room;
    }
    return *slot;
}

void RoomKnownMap::MarkKnown(int32_t room) {
    Touch(room).m_iFlags |= RoomKnown::kKnown;
}

void RoomKnownMap::MarkSearched(int32_t room) {
    // A searched room is also known: fresh flags of 0 become 3.
    Touch(room).m_iFlags |= RoomKnown::kKnown | RoomKnown::kSearched;
}

bool RoomKnownMap::Add(std::unique_ptr<RoomKnown> room) {
    if (!room || m_rooms.count(room->m_lRoom) != 0) {
        return false;
    }
    const int32_t id = room->m_lRoom;
    m_rooms.emplace(id, std::move(room));
    return true;
}

void RoomKnownMap::Remove(int32_t room) {
    m_rooms.erase(room);
}

void RoomKnownMap::Save(std::ostream& out) const {
    binio::WriteI32(out, static_cast<int32_t>(m_rooms.size()));
    for (const auto& [id, room] : m_rooms) {
        room->Save(out);
    }
}

void RoomKnownMap::Load(std::istream& in) {
    // Filled aside and swapped in last, so a read that throws leaves the present rooms as they
    // were. When an id occurs twice, Add keeps the first record.
    RoomKnownMap loaded;
    binio::ReadRecords<RoomKnown>(in, "known rooms", 8,
                                  [&](auto& room) { loaded.Add(std::move(room)); });
    m_rooms.swap(loaded.m_rooms);
}
