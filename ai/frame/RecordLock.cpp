/*
 * Counts the levels of a recursive mutex beside it and publishes the holder's thread id from the
 * first lock to the last unlock, which lets ReleaseAll unwind every level and Retake rebuild them.
 */
#include "ai/frame/RecordLock.h"

void RecordLock::lock() {
    m_mutex.lock();
    if (m_depth++ == 0) {
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
}

bool RecordLock::try_lock() {
    if (!m_mutex.try_lock()) {
        return false;
    }
    if (m_depth++ == 0) {
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    return true;
}

void RecordLock::unlock() {
    // Done while the mutex is still held, because m_depth is a plain int and the next holder
    // writes its own id.
    if (--m_depth == 0) {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
    }
    m_mutex.unlock();
}

int RecordLock::ReleaseAll() {
    // Copied first, because unlock lowers m_depth while the loop runs.
    const int depth = m_depth;
    for (int i = 0; i < depth; ++i) {
        unlock();
    }
    return depth;
}

void RecordLock::Retake(int depth) {
    for (int i = 0; i < depth; ++i) {
        lock();
    }
}
