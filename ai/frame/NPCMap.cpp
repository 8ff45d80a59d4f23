/*
 * Owns the NPC records in an id-ordered map and keeps a second index of raw pointers by room, both
 * under one re-entrant lock. Each method that adds, removes or re-keys a record updates both,
 * because a pointer left in a room list would dangle once its record is deleted. Such methods
 * first call WaitForHolds, so that a walk suspended by LetGo never meets a changed map. The
 * questions about NPCs run through FindIf, ForEachInRoom or a direct walk under the lock.
 */
#include "ai/frame/NPCMap.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "ai/frame/BinaryStream.h"

namespace {

// Body box of a record: full width each way in x and y, half its height in z, both truncated.
bool InBodyBox(const Vertex3& point, const Vertex3& centre, const NPCPlayer& record) {
    // Truncation shrinks the box: a width of 1.9 reaches 1 each way, and a height of 5 gives 2.5
    // and so reaches 2 up and down.
    const auto w = static_cast<float>(static_cast<int32_t>(record.m_rWidth));
    const auto h = static_cast<float>(static_cast<int32_t>(record.m_rHeight / 2.0f));
    return point.x >= centre.x - w && point.x <= centre.x + w && point.y >= centre.y - w &&
           point.y <= centre.y + w && point.z >= centre.z - h && point.z <= centre.z + h;
}

}  // namespace

NPCMap::~NPCMap() {
    std::lock_guard guard(m_lock);
    m_rooms.clear();
    m_records.clear();
}

int NPCMap::LetGo() {
    // Counted while the lock is still held, so a thread that gets the lock next already sees the
    // hold and waits.
    ++m_letGo;
    return m_lock.ReleaseAll();
}

void NPCMap::TakeBack(int depth) {
    // The lock must be back before the count drops, since m_letGo is guarded by it.
    m_lock.Retake(depth);
    --m_letGo;
}

// The caller holds the lock. Each round releases it fully, at whatever depth, because the thread
// that let go needs it to finish TakeBack. Other threads may change the map meanwhile, so callers
// look up their ids only after this returns.
void NPCMap::WaitForHolds() {
    while (m_letGo > 0) {
        const int depth = m_lock.ReleaseAll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        m_lock.Retake(depth);
    }
}

void NPCMap::ListInRoom(NPCPlayer& record) {
    RoomList& list = m_rooms[record.m_lRoom];
    // Inserting at the lower bound keeps the list sorted by id, which ForEachInRoom relies on for
    // its order.
    const auto at =
        std::lower_bound(list.begin(), list.end(), record.m_iID,
                         [](const NPCPlayer* listed, int32_t id) { return listed->m_iID < id; });
    list.insert(at, &record);
}

// Finds the list through the record's current room, so it must run before m_lRoom changes. An
// emptied list stays in the index.
void NPCMap::UnlistFromRoom(const NPCPlayer& record) {
    const auto found = m_rooms.find(record.m_lRoom);
    if (found == m_rooms.end()) {
        return;
    }
    RoomList& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), &record), list.end());
}

void NPCMap::SetRoom(NPCPlayer& record, int32_t room) {
    std::lock_guard guard(m_lock);
    if (record.m_lRoom == room) {
        return;
    }
    const auto listed = m_records.find(record.m_iID);
    // The pointers are compared as well, because a record outside the map may carry the id of one
    // inside it. Such a record only gets its field changed.
    const bool inMap = listed != m_records.end() && listed->second.get() == &record;
    if (inMap) {
        UnlistFromRoom(record);
    }
    record.m_lRoom = room;
    if (inMap) {
        ListInRoom(record);
    }
}

bool NPCMap::Add(std::unique_ptr<NPCPlayer>& record) {
    if (!record) {
        return false;
    }
    std::lock_guard guard(m_lock);
    WaitForHolds();
    const int32_t id = record->m_iID;
    if (m_records.count(id) != 0) {
        return false;
    }
    // Listed before the move below, which leaves the caller's pointer null.
    ListInRoom(*record);
    m_records.emplace(id, std::move(record));
    return true;
}

std::unique_ptr<NPCPlayer> NPCMap::Remove(int32_t id) {
    std::lock_guard guard(m_lock);
    WaitForHolds();
    auto it = m_records.find(id);
    if (it == m_records.end()) {
        return nullptr;
    }
    // The local owner keeps the record alive after the erase, so that UnlistFromRoom can still
    // read its room.
    std::unique_ptr<NPCPlayer> record = std::move(it->second);
    m_records.erase(it);
    UnlistFromRoom(*record);
    return record;
}

void NPCMap::Delete(int32_t id) {
    std::lock_guard guard(m_lock);
    WaitForHolds();
    auto it = m_records.find(id);
    if (it != m_records.end() && it->second->m_iID == id) {
        UnlistFromRoom(*it->second);
        m_records.erase(it);
    }
}

void NPCMap::Clear() {
    std::lock_guard guard(m_lock);
    WaitForHolds();
    m_rooms.clear();
    m_records.clear();
}

void NPCMap::Swap(NPCMap& other) {
    // Locking both together avoids a deadlock when two threads swap the same maps in opposite
    // order.
    std::scoped_lock guard(m_lock, other.m_lock);
    WaitForHolds();
    other.WaitForHolds();
    // Only ownership moves, so the pointers in the room lists stay right as long as both indexes
    // are swapped together.
    m_records.swap(other.m_records);
    m_rooms.swap(other.m_rooms);
}

bool NPCMap::Rekey(int32_t oldID, int32_t newID) {
    std::lock_guard guard(m_lock);
    WaitForHolds();
    auto it = m_records.find(oldID);
    // An unchanged id is allowed and simply puts the record back.
    if (it == m_records.end() || (oldID != newID && m_records.count(newID) != 0)) {
        return false;
    }
    std::unique_ptr<NPCPlayer> record = std::move(it->second);
    m_records.erase(it);
    // Room lists are sorted by id, so the record is taken out and listed again under the new id.
    // Its address does not change, and pointers to it stay valid.
    UnlistFromRoom(*record);
    record->m_iID = newID;
    ListInRoom(*record);
    m_records.emplace(newID, std::move(record));
    return true;
}

NPCPlayer* NPCMap::Find(int32_t id, bool skipDead) const {
    std::lock_guard guard(m_lock);
    auto it = m_records.find(id);
    if (it == m_records.end()) {
        return nullptr;
    }
    if (skipDead && it->second->HasState(NPC_DEAD_STATE)) {
        return nullptr;
    }
    return it->second.get();
}

NPCPlayer* NPCMap::FindByCallSign(const std::string& callSign) const {
    return FindIf([&](const NPCPlayer& r) { return r.IsLive() && r.m_strCallSign == callSign; });
}

NPCPlayer* NPCMap::FindByName(const std::string& name) const {
    return FindIf([&](const NPCPlayer& r) { return r.IsLive() && r.m_strName == name; });
}

NPCPlayer* NPCMap::FindByTargetID(int32_t targetID) const {
    // Zero is treated as no target, so it never matches the records whose target id is 0.
    if (targetID == 0) {
        return nullptr;
    }
    return FindIf([&](const NPCPlayer& r) { return r.IsLive() && r.m_iTargetID == targetID; });
}

NPCPlayer* NPCMap::FindHPC() const {
    return FindIf([](const NPCPlayer& r) { return r.IsLive() && r.m_ucControl == 0; });
}

NPCPlayer* NPCMap::FindSquadHPC(int team, int squad) const {
    return FindIf([&](const NPCPlayer& r) {
        return r.IsLive() && r.m_ucControl == 0 && r.m_ucTeamID == team && r.m_ucSquadID == squad;
    });
}

bool NPCMap::IsGoalShared(int32_t goal) const {
    int holders = 0;
    return FindIf([&](const NPCPlayer& r) {
               // The count comes last in the condition, so only live holders of the goal raise it,
               // and the walk stops at the second one. A single holder gives false.
               return r.IsLive() && r.m_iGoal == goal && ++holders == 2;
           }) != nullptr;
}

bool NPCMap::IsOccupied(const Vertex3& point, int32_t room, int32_t ignoreID) const {
    bool occupied = false;
    ForEachInRoom(room, [&](const NPCPlayer& r) {
        // ForEachInRoom cannot stop early, so once a hit is found the remaining records skip the
        // test. An ignoreID of 0 leaves nobody out.
        occupied = occupied || (r.IsLive() && (ignoreID == 0 || r.m_iID != ignoreID) &&
                                InBodyBox(point, r.m_vxLoc, r));
    });
    return occupied;
}

// The member pointer selects which position of each teammate is tested, so destinations and next
// nodes share this walk. The box size comes from the teammate, not from the asker.
bool NPCMap::IsTakenAround(const Vertex3& point, const NPCPlayer& asker,
                           Vertex3 NPCPlayer::*where) const {
    std::lock_guard guard(m_lock);
    const int32_t askerID = asker.m_iID;
    const uint8_t team = asker.m_ucTeamID;
    for (const auto& [id, record] : m_records) {
        const NPCPlayer& r = *record;
        if (r.IsLive() && r.m_iID != askerID && r.m_ucTeamID == team &&
            InBodyBox(point, r.*where, r)) {
            return true;
        }
    }
    return false;
}

bool NPCMap::IsDestinationTaken(const Vertex3& point, const NPCPlayer& asker) const {
    return IsTakenAround(point, asker, &NPCPlayer::m_vxDest);
}

bool NPCMap::IsNextNodeTaken(const Vertex3& point, const NPCPlayer& asker) const {
    return IsTakenAround(point, asker, &NPCPlayer::m_vxNextNode);
}

bool NPCMap::IsRoomClear(const NPCPlayer& asker) const {
    std::lock_guard guard(m_lock);
    // The width is truncated before doubling: 20.7 gives 40. A live opponent above the
    // incapacitated health spoils the room if its weapon range is 0 or at least this threshold;
    // one with a range of 39 does not.
    const int32_t threshold = 2 * static_cast<int32_t>(asker.m_rWidth);
    bool clear = true;
    ForEachInRoom(asker.m_lRoom, [&](const NPCPlayer& r) {
        if (r.IsLive() && r.m_ucTeamID != asker.m_ucTeamID &&
            r.m_ucHealth >= kIncapacitatedHealth + 1 &&
            (r.m_iWeaponRange == 0 || r.m_iWeaponRange >= threshold)) {
            clear = false;
        }
    });
    return clear;
}

size_t NPCMap::Size() const {
    std::lock_guard guard(m_lock);
    return m_records.size();
}

void NPCMap::Save(std::ostream& out) const {
    std::lock_guard guard(m_lock);
    binio::WriteI32(out, static_cast<int32_t>(m_records.size()));
    for (const auto& [id, record] : m_records) {
        record->Save(out);
    }
}

void NPCMap::Load(std::istream& in) {
    // The smallest record form: the fixed fields with empty strings and empty lists.
    constexpr std::streamoff kMinRecordBytes = 254;
    // Everything is read before the lock is taken, so a failed read adds nothing and other threads
    // are not held up by the stream.
    std::vector<std::unique_ptr<NPCPlayer>> loaded;
    binio::ReadRecords<NPCPlayer>(in, "NPC records", kMinRecordBytes,
                                  [&](auto& record) { loaded.push_back(std::move(record)); });
    std::lock_guard guard(m_lock);
    for (auto& record : loaded) {
        // Add locks again, which the re-entrant lock permits. A record whose id is already present
        // is refused, stays in loaded and is destroyed with it, so existing records win.
        Add(record);
    }
}
