/*
 * Answers the AI library's calls from state a test sets up, and records what the library sends
 * back. The constructor fills a table with static functions; each one that needs state turns the
 * host value back into the object. One non-recursive mutex, m_lock, guards the objects, scripts,
 * room map and command log, while the clock and counters are atomic. Test scripts and due
 * callbacks therefore run with m_lock released, since they may call back into the host. The nav
 * lock is a separate, recursive mutex that the library takes through the table.
 */
#include "tests/ai/FakeGameHost.h"

#include <algorithm>

#include "ai/frame/ControlAI.h"
#include "core/CAICommands.h"
#include "core/GameObjInfo.h"
#include "core/Location4D.h"

namespace {

// A character snapshot that counts its deletion.
class CountedCharacterInfo : public CharacterInfo {
public:
    CountedCharacterInfo(std::shared_ptr<std::atomic<int>> deleted, int32_t time, float width,
                         float height, const Location4D& location, int32_t targetId,
                         const CharacterState& state)
        : CharacterInfo(time, width, height, location, 31, targetId, state),
          m_deleted(std::move(deleted)) {}
    ~CountedCharacterInfo() override { ++*m_deleted; }

private:
    std::shared_ptr<std::atomic<int>> m_deleted;
};

// A plain object snapshot that counts its deletion.
class CountedObjectInfo : public GameObjInfo {
public:
    CountedObjectInfo(std::shared_ptr<std::atomic<int>> deleted, int32_t time, float width,
                      float height, const Location4D& location, int32_t targetId)
        : GameObjInfo(time, width, height, location, 29, targetId), m_deleted(std::move(deleted)) {}
    ~CountedObjectInfo() override { ++*m_deleted; }

private:
    std::shared_ptr<std::atomic<int>> m_deleted;
};

}  // namespace

FakeGameHost::FakeGameHost() : m_snapshotsDeleted(std::make_shared<std::atomic<int>>(0)) {
    m_table.ReceiveMessage = CbReceiveMessage;
    m_table.GetCharacterInfo = CbGetCharacterInfo;
    m_table.NavNodeBegin = CbNavNodeBegin;
    m_table.NavNodeEnd = CbNavNodeEnd;
    m_table.GetGameTime = CbGetGameTime;
    m_table.GetNavNode = CbGetNavNode;
    m_table.PlaceNavNode = CbPlaceNavNode;
    m_table.PlaceNavNodes = CbPlaceNavNodes;
    m_table.DeleteNavNodes = CbDeleteNavNodes;
    m_table.CheckVisible = CbCheckVisible;
    m_table.NavPortalNodeBegin = CbNavPortalNodeBegin;
    m_table.NavPortalNodeEnd = CbNavPortalNodeEnd;
    m_table.NavLock = CbNavLock;
    m_table.NavUnlock = CbNavUnlock;
}

FakeGameHost::~FakeGameHost() {
    // Logged commands are destroyed while every member of the host still exists.
    ClearCommands();
}

void FakeGameHost::SetObject(int32_t id, const Object& object) {
    std::lock_guard guard(m_lock);
    // Overwrites the entry in place, so a reference from an earlier GetObject stays valid and
    // shows the new values.
    m_objects[id] = object;
}

FakeGameHost::Object& FakeGameHost::GetObject(int32_t id) {
    std::lock_guard guard(m_lock);
    // An unknown id creates a default object, which the library can then see. The reference stays
    // valid until RemoveObject drops that id; the lock covers only the lookup.
    return m_objects[id];
}

void FakeGameHost::RemoveObject(int32_t id) {
    std::lock_guard guard(m_lock);
    m_objects.erase(id);
}

void FakeGameHost::SetVisibility(VisibilityScript script) {
    std::lock_guard guard(m_lock);
    m_visibility = std::move(script);
}

FakeGameHost::Room& FakeGameHost::NavRoom(int32_t room) {
    std::lock_guard guard(m_lock);
    // Creating the room on demand gives an unknown room empty lists, so its begin and end
    // iterators match. Adding further rooms does not move existing ones, because map entries stay
    // put.
    return m_rooms[room];
}

void FakeGameHost::SetPlaceNavNode(PlaceScript script) {
    std::lock_guard guard(m_lock);
    m_place = std::move(script);
}

void FakeGameHost::SetDeleteNavNodes(DeleteScript script) {
    std::lock_guard guard(m_lock);
    m_delete = std::move(script);
}

std::vector<std::unique_ptr<CAIMessage>> FakeGameHost::TakeCommands() {
    std::lock_guard guard(m_lock);
    std::vector<std::unique_ptr<CAIMessage>> taken;
    // The swap empties the log in one step, so a command arriving later goes into the next batch.
    taken.swap(m_commands);
    return taken;
}

int FakeGameHost::CommandCount() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_commands.size());
}

void FakeGameHost::ClearCommands() {
    // A request that never fires leaves its context to Control AI, as an event the game drops.
    TakeCommands();
}

int FakeGameHost::PendingCallbacks() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(std::count_if(m_commands.begin(), m_commands.end(), [](auto& c) {
        return c->GetType() == NPC_REQUEST_CALLBACK;
    }));
}

int FakeGameHost::FireDueCallbacks() {
    std::vector<std::unique_ptr<CAIMessage>> due;
    {
        std::lock_guard guard(m_lock);
        const uint32_t now = m_now.load();
        // Requests not yet due and all other commands move to the front in arrival order; the due
        // ones form the tail. With the clock at 100, fire times 100 and 50 are taken and 150
        // stays.
        auto keep = std::stable_partition(m_commands.begin(), m_commands.end(), [now](auto& c) {
            return c->GetType() != NPC_REQUEST_CALLBACK ||
                   static_cast<CAICallbackRequest&>(*c).GetFireTime() > now;
        });
        std::move(keep, m_commands.end(), std::back_inserter(due));
        m_commands.erase(keep, m_commands.end());
    }
    // Stability makes requests with equal fire times run in arrival order.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) {
        return static_cast<CAICallbackRequest&>(*a).GetFireTime() <
               static_cast<CAICallbackRequest&>(*b).GetFireTime();
    });
    for (auto& command : due) {
        auto& request = static_cast<CAICallbackRequest&>(*command);
        // m_lock is free here, so a callback may send commands. A request it adds is not in this
        // batch, even if already due, and waits for the next call. The callback receives its own
        // fire time, not the current clock.
        request.GetCallback()(request.GetArgument(), request.GetFireTime());
    }
    return static_cast<int>(due.size());
}

// ---- Callbacks ----

long FakeGameHost::CbReceiveMessage(uintptr_t host, CAIMessage* command) {
    FakeGameHost& self = Of(host);
    std::lock_guard guard(self.m_lock);
    // The log takes ownership of the raw pointer.
    self.m_commands.emplace_back(command);
    return 0;
}

GameObjInfo* FakeGameHost::CbGetCharacterInfo(uintptr_t host, int32_t id) {
    FakeGameHost& self = Of(host);
    std::lock_guard guard(self.m_lock);
    const auto it = self.m_objects.find(id);
    if (it == self.m_objects.end()) {
        // An unknown id is not counted as a snapshot made.
        return nullptr;
    }
    const Object& object = it->second;
    const int32_t now = static_cast<int32_t>(self.m_now.load());
    Location4D location;
    location.SetPosition(object.position, now);
    location.SetRoomID(object.room);
    location.velocity = object.velocity;
    ++self.m_snapshotsMade;
    if (!object.character) {
        // The caller owns the snapshot; a test can compare made with deleted to find leaks.
        return new CountedObjectInfo(self.m_snapshotsDeleted, now, object.width, object.height,
                                     location, object.targetId);
    }
    CharacterState state;
    state.SetHealth(object.health, now);
    state.SetMorale(object.morale);
    state.SetPosture(object.stance, now);
    state.SetMoveMode(object.speed, now);
    return new CountedCharacterInfo(self.m_snapshotsDeleted, now, object.width, object.height,
                                    location, object.targetId, state);
}

NavNodeIter FakeGameHost::CbNavNodeBegin(uintptr_t host, int32_t room) {
    return Of(host).NavRoom(room).nodes.begin();
}

NavNodeIter FakeGameHost::CbNavNodeEnd(uintptr_t host, int32_t room) {
    return Of(host).NavRoom(room).nodes.end();
}

uint32_t FakeGameHost::CbGetGameTime(uintptr_t host) {
    return Of(host).m_now.load();
}

NavNode* FakeGameHost::CbGetNavNode(uintptr_t, int32_t, const Vertex3&) {
    return nullptr;
}

NavNode* FakeGameHost::CbPlaceNavNode(uintptr_t host, int32_t room, NavNodeIter& position,
                                      const Vertex3& point, bool force, float* heights) {
    FakeGameHost& self = Of(host);
    PlaceScript place;
    {
        std::lock_guard guard(self.m_lock);
        // Copied so that the script runs unlocked and can call NavRoom, which takes m_lock itself.
        place = self.m_place;
    }
    if (place) {
        return place(room, position, point, force, heights);
    }
    if (heights != nullptr) {
        heights[0] = 0.0f;
    }
    // By default the position becomes the end of the room's list, signalling that no node was
    // placed.
    position = self.NavRoom(room).nodes.end();
    return nullptr;
}

NavNode* FakeGameHost::CbPlaceNavNodes(uintptr_t host, int32_t room, NavNodeIter& position,
                                       const Vertex3& point, bool force, const BBox&, float) {
    // The box and last number are ignored, and the script sees null heights.
    return CbPlaceNavNode(host, room, position, point, force, nullptr);
}

void FakeGameHost::CbDeleteNavNodes(uintptr_t host, int32_t room, NavNodeIter& position) {
    FakeGameHost& self = Of(host);
    DeleteScript remove;
    {
        std::lock_guard guard(self.m_lock);
        remove = self.m_delete;
    }
    if (remove) {
        remove(room, position);
    }
}

bool FakeGameHost::CbCheckVisible(uintptr_t host, int32_t viewer, int32_t target,
                                  const Vertex3* point, int32_t room, uint32_t flags) {
    FakeGameHost& self = Of(host);
    // Counted before the script is consulted, so calls answered false by default count too.
    ++self.m_checkVisibleCalls;
    VisibilityScript script;
    {
        std::lock_guard guard(self.m_lock);
        script = self.m_visibility;
    }
    // The null test must precede the script, which takes the point by reference.
    return script && point != nullptr && script(viewer, target, *point, room, flags);
}

NavNodeIter FakeGameHost::CbNavPortalNodeBegin(uintptr_t host, int32_t room) {
    return Of(host).NavRoom(room).portals.begin();
}

NavNodeIter FakeGameHost::CbNavPortalNodeEnd(uintptr_t host, int32_t room) {
    return Of(host).NavRoom(room).portals.end();
}

void FakeGameHost::CbNavLock(uintptr_t host) {
    FakeGameHost& self = Of(host);
    self.m_navLock.lock();
    // The depth changes only while the mutex is held. Two locks and one unlock by the same thread
    // leave depth 1 and a call count of 2.
    ++self.m_navLockDepth;
    ++self.m_navLockCalls;
}

void FakeGameHost::CbNavUnlock(uintptr_t host) {
    FakeGameHost& self = Of(host);
    --self.m_navLockDepth;
    self.m_navLock.unlock();
}
