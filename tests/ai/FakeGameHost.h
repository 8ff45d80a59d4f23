#pragma once
// A stand-in for the game that drives the AI library without it: the fourteen callbacks of the
// callback table, a game clock the test sets by hand, a log of every command the library sends,
// object snapshots that count their deletion, scripted line-of-sight answers, and per-room nav
// node lists that nav-net fixtures fill.
//
// The host value handed to the library is the FakeGameHost's own address.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CAIMessage.h"
#include "core/CharacterState.h"
#include "core/GameCallbackTable.h"
#include "core/NavNode.h"
#include "core/Vertex3.h"

class GameObjInfo;

class FakeGameHost {
public:
    // One world object the game knows; GetCharacterInfo makes a snapshot of it.
    struct Object {
        int32_t room = 0;
        Vertex3 position;
        Vertex3 velocity;
        float width = 1.0f;
        float height = 2.0f;
        int32_t targetId = 0;
        // A character gives a CharacterInfo snapshot, anything else a plain one.
        bool character = true;
        float health = 100.0f;
        float morale = 80.0f;
        int32_t stance = 1;
        int32_t speed = 7;
    };

    // The nav lists of one room; fixtures own the nodes.
    struct Room {
        NavNodeList nodes;
        NavNodeList portals;
    };

    FakeGameHost();
    ~FakeGameHost();
    FakeGameHost(const FakeGameHost&) = delete;
    FakeGameHost& operator=(const FakeGameHost&) = delete;

    uintptr_t Host() { return reinterpret_cast<uintptr_t>(this); }
    const GameCallbackTable& Table() const { return m_table; }

    // The game clock.
    void SetTime(uint32_t now) { m_now.store(now); }
    uint32_t Now() const { return m_now.load(); }

    // World objects.
    void SetObject(int32_t id, const Object& object);
    Object& GetObject(int32_t id);
    void RemoveObject(int32_t id);
    // Snapshots handed out and snapshots deleted so far.
    int SnapshotsMade() const { return m_snapshotsMade.load(); }
    int SnapshotsDeleted() const { return *m_snapshotsDeleted; }

    // Line of sight: the answer of CheckVisible (default: false).
    using VisibilityScript = std::function<bool(
        int32_t viewer, int32_t target, const Vertex3& point, int32_t room, uint32_t flags)>;
    void SetVisibility(VisibilityScript script);
    int CheckVisibleCalls() const { return m_checkVisibleCalls.load(); }

    // Nav nets: the lists of a room (created on first use).
    Room& NavRoom(int32_t room);
    // Placement and removal of temporary nodes; the defaults place nothing and remove nothing.
    using PlaceScript = std::function<NavNode*(int32_t room, NavNodeIter& position,
                                               const Vertex3& point, bool force, float* heights)>;
    using DeleteScript = std::function<void(int32_t room, NavNodeIter& position)>;
    void SetPlaceNavNode(PlaceScript script);
    void SetDeleteNavNodes(DeleteScript script);
    int NavLockDepth() const { return m_navLockDepth.load(); }
    int NavLockCalls() const { return m_navLockCalls.load(); }

    // Commands received from the library, in arrival order. Callback requests taken this way
    // leave their contexts to the taker.
    std::vector<std::unique_ptr<CAIMessage>> TakeCommands();
    int CommandCount() const;
    // Commands of one kind, in arrival order (the log keeps them).
    template <class T>
    std::vector<const T*> CommandsOf(int32_t kind) const {
        std::lock_guard guard(m_lock);
        std::vector<const T*> found;
        for (const auto& command : m_commands) {
            if (command->GetType() == kind) {
                found.push_back(static_cast<const T*>(command.get()));
            }
        }
        return found;
    }
    // Drops every logged command; unfired callback requests release their contexts.
    void ClearCommands();
    // Fires every pending callback request whose fire time is at or before now, in fire-time
    // order, as the game thread would. Returns how many fired.
    int FireDueCallbacks();
    int PendingCallbacks() const;

private:
    static long CbReceiveMessage(uintptr_t host, CAIMessage* command);
    static GameObjInfo* CbGetCharacterInfo(uintptr_t host, int32_t id);
    static NavNodeIter CbNavNodeBegin(uintptr_t host, int32_t room);
    static NavNodeIter CbNavNodeEnd(uintptr_t host, int32_t room);
    static uint32_t CbGetGameTime(uintptr_t host);
    static NavNode* CbGetNavNode(uintptr_t host, int32_t room, const Vertex3& point);
    static NavNode* CbPlaceNavNode(uintptr_t host, int32_t room, NavNodeIter& position,
                                   const Vertex3& point, bool force, float* heights);
    static NavNode* CbPlaceNavNodes(uintptr_t host, int32_t room, NavNodeIter& position,
                                    const Vertex3& point, bool force, const BBox& box,
                                    float unused);
    static void CbDeleteNavNodes(uintptr_t host, int32_t room, NavNodeIter& position);
    static bool CbCheckVisible(uintptr_t host, int32_t viewer, int32_t target, const Vertex3* point,
                               int32_t room, uint32_t flags);
    static NavNodeIter CbNavPortalNodeBegin(uintptr_t host, int32_t room);
    static NavNodeIter CbNavPortalNodeEnd(uintptr_t host, int32_t room);
    static void CbNavLock(uintptr_t host);
    static void CbNavUnlock(uintptr_t host);

    static FakeGameHost& Of(uintptr_t host) { return *reinterpret_cast<FakeGameHost*>(host); }

    GameCallbackTable m_table{};
    std::atomic<uint32_t> m_now{0};
    mutable std::mutex m_lock;
    std::map<int32_t, Object> m_objects;
    std::atomic<int> m_snapshotsMade{0};
    std::shared_ptr<std::atomic<int>> m_snapshotsDeleted;
    VisibilityScript m_visibility;
    std::atomic<int> m_checkVisibleCalls{0};
    std::map<int32_t, Room> m_rooms;
    PlaceScript m_place;
    DeleteScript m_delete;
    std::recursive_mutex m_navLock;
    std::atomic<int> m_navLockDepth{0};
    std::atomic<int> m_navLockCalls{0};
    std::vector<std::unique_ptr<CAIMessage>> m_commands;
};
