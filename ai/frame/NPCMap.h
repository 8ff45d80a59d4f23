// All NPC records by id, walked in ascending id order. Its re-entrant lock is the AI lock: every
// change to a record or to the map, and every walk over the map, is made while holding it.
// Records are never deleted while both AI threads run, so a pointer from a look-up stays valid.
// The map also lists the records of each room (in id order) for the per-room questions; a
// record's room is therefore changed through SetRoom once the record is in the map.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/frame/NPCPlayer.h"
#include "ai/frame/RecordLock.h"

class NPCMap {
public:
    using Records = std::map<int32_t, std::unique_ptr<NPCPlayer>>;

    NPCMap() = default;
    ~NPCMap();
    NPCMap(const NPCMap&) = delete;
    NPCMap& operator=(const NPCMap&) = delete;

    // The AI lock (BasicLockable, re-entrant).
    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    RecordLock& Mutex() { return m_lock; }

    // Lets go of the calling thread's hold for a stretch that reads no record (RecordsReleased)
    // and answers the depth to give back to TakeBack. Meanwhile other threads may change the
    // records, but changes to the map's layout (adding, removing or re-keying a record) wait
    // until the hold is back, so that a walk of the map suspended meanwhile stays valid.
    int LetGo();
    void TakeBack(int depth);

    // Inserts the record under its id; when the id is present the map is unchanged, the record
    // stays with the caller and the answer is false.
    bool Add(std::unique_ptr<NPCPlayer>& record);
    // Takes the entry out without deleting the record (null when absent).
    std::unique_ptr<NPCPlayer> Remove(int32_t id);
    // Removes and deletes the record, only when the record found carries that id.
    void Delete(int32_t id);
    void Clear();
    // Exchanges the records of the two maps, under both locks.
    void Swap(NPCMap& other);
    // Moves a record from oldID to newID in one locked step. When newID is already taken (or
    // oldID is absent) nothing changes and the answer is false: the record keeps its old id.
    bool Rekey(int32_t oldID, int32_t newID);

    NPCPlayer* Find(int32_t id, bool skipDead) const;
    NPCPlayer* FindByCallSign(const std::string& callSign) const;
    NPCPlayer* FindByName(const std::string& name) const;
    NPCPlayer* FindByTargetID(int32_t targetID) const;
    NPCPlayer* FindHPC() const;
    NPCPlayer* FindSquadHPC(int team, int squad) const;

    bool IsGoalShared(int32_t goal) const;
    bool IsOccupied(const Vertex3& point, int32_t room, int32_t ignoreID) const;
    bool IsDestinationTaken(const Vertex3& point, const NPCPlayer& asker) const;
    bool IsNextNodeTaken(const Vertex3& point, const NPCPlayer& asker) const;
    bool IsRoomClear(const NPCPlayer& asker) const;

    size_t Size() const;

    // Moves a record of the map to another room (the field and the room lists together).
    void SetRoom(NPCPlayer& record, int32_t room);
    // Visits the records of the room in id order under the AI lock; fn must not let go of it.
    template <class Fn>
    void ForEachInRoom(int32_t room, Fn&& fn) const {
        std::lock_guard guard(m_lock);
        const auto found = m_rooms.find(room);
        if (found == m_rooms.end()) {
            return;
        }
        for (const NPCPlayer* record : found->second) {
            // A record whose field was changed past SetRoom is not counted where it left.
            if (record->m_lRoom == room) {
                fn(*record);
            }
        }
    }

    // Visits every record in id order under the AI lock until fn returns true; answers the
    // record it stopped at, or null.
    template <class Fn>
    NPCPlayer* FindIf(Fn&& fn) const {
        std::lock_guard guard(m_lock);
        for (const auto& [id, record] : m_records) {
            if (fn(*record)) {
                return record.get();
            }
        }
        return nullptr;
    }

    // Direct walk for callers that hold the AI lock.
    Records::const_iterator begin() const { return m_records.begin(); }
    Records::const_iterator end() const { return m_records.end(); }

    void Save(std::ostream& out) const;
    // Adds the records of a saved map; nothing is added unless the whole form was read.
    void Load(std::istream& in);

private:
    using RoomList = std::vector<NPCPlayer*>;
    // The room lists; the caller holds the lock.
    void ListInRoom(NPCPlayer& record);
    void UnlistFromRoom(const NPCPlayer& record);
    // Waits, with the lock let go meanwhile, until no other thread has let go of its hold.
    void WaitForHolds();
    bool IsTakenAround(const Vertex3& point, const NPCPlayer& asker,
                       Vertex3 NPCPlayer::*where) const;

    mutable RecordLock m_lock;
    Records m_records;
    std::unordered_map<int32_t, RoomList> m_rooms;
    // Holds let go (LetGo) and not yet taken back; changed and read under the lock.
    int m_letGo = 0;
};
