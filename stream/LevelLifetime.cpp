/*
 * Hands out serials counted from 1, which leaves 0 to kWholeRun, and keeps the live ones in a set.
 * RunIfAlive holds the lock while its action runs, and that is what makes Close on another thread
 * wait.
 */
#include "stream/LevelLifetime.h"

#include <mutex>
#include <set>

namespace {

struct Registry {
    // Recursive, so that an action under RunIfAlive can call these functions again on its own
    // thread.
    std::recursive_mutex lock;
    std::set<uint64_t> alive;
    uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

namespace LevelLifetime {

uint64_t Open() {
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    const uint64_t serial = r.next++;
    r.alive.insert(serial);
    return serial;
}

void Close(uint64_t serial) {
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.alive.erase(serial);
}

bool IsAlive(uint64_t serial) {
    if (serial == kWholeRun) {
        return true;
    }
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return r.alive.count(serial) != 0;
}

bool RunIfAlive(uint64_t serial, const std::function<void()>& action) {
    // Never closed, so neither lookup nor lock is needed.
    if (serial == kWholeRun) {
        action();
        return true;
    }
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (r.alive.count(serial) == 0) {
        return false;
    }
    action();
    return true;
}

}  // namespace LevelLifetime
