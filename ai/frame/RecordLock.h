// The AI lock: a re-entrant lock over the NPC records that knows which thread holds it and how
// many times, so that a long search can let go of it entirely and take it back as deep as it
// was (RecordsReleased). Only the holder changes or reads the depth.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

class RecordLock {
public:
    RecordLock() = default;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Lockable, re-entrant.
    void lock();
    bool try_lock();
    void unlock();

    // Whether the calling thread holds the lock.
    bool HeldHere() const {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    // Lets go of every level the calling thread holds (it must hold the lock) and answers how
    // many; Retake takes the lock back that many times.
    int ReleaseAll();
    void Retake(int depth);

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;
};
