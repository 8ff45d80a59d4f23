#pragma once
// The game's functions that the AI library calls, and the library's three entry points.
//
// The game hands the table to InitAI. Every callback takes the host value (the game's AIHost
// address) first; the library passes it back unchanged. Callbacks run on the caller's thread,
// and none of them lets an exception out.
#include <cstdint>

#include "core/NavNode.h"

class BBox;
class CAIMessage;
class GameObjInfo;
class Vertex3;

struct GameCallbackTable {
    // Number of entries that InitAI receives.
    static constexpr int kEntryCount = 14;

    // Takes ownership of a command and turns it into a timed game event; returns 0.
    long (*ReceiveMessage)(uintptr_t host, CAIMessage* command);
    // A new snapshot of the world object with that id at the current game time, or null; the
    // caller owns and deletes it.
    GameObjInfo* (*GetCharacterInfo)(uintptr_t host, int32_t objectId);
    // The room's plain nav-node list; Begin equals End when there is no such room or node.
    NavNodeIter (*NavNodeBegin)(uintptr_t host, int32_t room);
    NavNodeIter (*NavNodeEnd)(uintptr_t host, int32_t room);
    // The game clock in ms (0 while the game has no window).
    uint32_t (*GetGameTime)(uintptr_t host);
    // The room's node nearest to the point, or null.
    NavNode* (*GetNavNode)(uintptr_t host, int32_t room, const Vertex3& point);
    // Places a node; the position receives the new node's list position (the list end when
    // nothing was placed). heights, when given, receives a count and up to 50 floor heights
    // (51 floats).
    NavNode* (*PlaceNavNode)(uintptr_t host, int32_t room, NavNodeIter& position,
                             const Vertex3& point, bool force, float* heights);
    // The same placement without a heights buffer; the box and the float are not used.
    NavNode* (*PlaceNavNodes)(uintptr_t host, int32_t room, NavNodeIter& position,
                              const Vertex3& point, bool force, const BBox& box, float unused);
    // Queues the removal of the node at that position; applied when the game receives
    // NPC_DELETE_NODES_CMD.
    void (*DeleteNavNodes)(uintptr_t host, int32_t room, NavNodeIter& position);
    // Line of sight from the viewer's eye to the point; flag 1 lets characters block it, flag 2
    // destroyable objects.
    bool (*CheckVisible)(uintptr_t host, int32_t viewerId, int32_t targetId, const Vertex3* point,
                         int32_t room, uint32_t flags);
    // The room's portal-node list.
    NavNodeIter (*NavPortalNodeBegin)(uintptr_t host, int32_t room);
    NavNodeIter (*NavPortalNodeEnd)(uintptr_t host, int32_t room);
    // The game's recursive nav lock, taken around every walk and search of the nav nets.
    void (*NavLock)(uintptr_t host);
    void (*NavUnlock)(uintptr_t host);
};

// The AI library's exported entry points, as the game binds them by name.
extern "C" {
// Returns the AI handle, or 0 on failure. count is kEntryCount; reserved is not read.
using InitAIFunction = uintptr_t (*)(uintptr_t host, const GameCallbackTable* table, int count,
                                     int reserved);
// The second argument is not read.
using CloseAIFunction = void (*)(uintptr_t aiHandle, int unused);
// Takes ownership of a game-to-AI message.
using ReceiveMessageFunction = long (*)(uintptr_t aiHandle, CAIMessage* message);
}
