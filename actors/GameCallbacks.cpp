// The callbacks the game hands to the AI library. None lets an exception out.
#include <list>

#include "actors/AIHost.h"
#include "core/CAICommands.h"
#include "core/CAIMessage.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"

namespace {

// Begin and End of a room that does not exist.
NavNodeList& NoNodes() {
    // Static, so iterators stay valid after the call, and a begin and an end taken in separate
    // calls belong to the same list and compare equal.
    static NavNodeList empty;
    return empty;
}

Game* GameOf(uintptr_t host) {
    AIHost* aiHost = AIHost::FromHostValue(host);
    return aiHost != nullptr ? aiHost->GetGame() : nullptr;
}

long ReceiveCommand(uintptr_t host, CAIMessage* command) {
    AIHost* aiHost = AIHost::FromHostValue(host);
    if (aiHost == nullptr) {
        // Without a host there is nobody to take the command over, so it is deleted here.
        delete command;
        return 0;
    }
    try {
        return aiHost->ReceiveCommand(command);
    } catch (...) {
        // An exception gives the same result as a missing host instead of unwinding into the
        // library.
        return 0;
    }
}

GameObjInfo* GetCharacterInfo(uintptr_t, int32_t) {
    return nullptr;
}
NavNodeIter NavNodeBegin(uintptr_t, int32_t) {
    return NoNodes().begin();
}
NavNodeIter NavNodeEnd(uintptr_t, int32_t) {
    return NoNodes().end();
}

uint32_t GetGameTime(uintptr_t host) {
    Game* game = GameOf(host);
    // Time 0 is the answer when the host, the game or the window is missing.
    if (game == nullptr || game->GetWindow() == nullptr)
        return 0;
    return static_cast<uint32_t>(game->GetWindow()->GetGameTime());
}

NavNode* GetNavNode(uintptr_t, int32_t, const Vertex3&) {
    return nullptr;
}

NavNode* PlaceNavNode(uintptr_t, int32_t, NavNodeIter& position, const Vertex3&, bool, float*) {
    // Gives the caller's iterator the same end that NavNodeEnd returns, so it can still be
    // compared although no node was placed.
    position = NoNodes().end();
    return nullptr;
}

NavNode* PlaceNavNodes(uintptr_t, int32_t, NavNodeIter& position, const Vertex3&, bool, const BBox&,
                       float) {
    position = NoNodes().end();
    return nullptr;
}

void DeleteNavNodes(uintptr_t, int32_t, NavNodeIter&) {}
bool CheckVisible(uintptr_t, int32_t, int32_t, const Vertex3*, int32_t, uint32_t) {
    return false;
}
void NavLock(uintptr_t) {}
void NavUnlock(uintptr_t) {}

}  // namespace

GameCallbackTable MakeGameCallbackTable() {
    // The braces initialize the whole table, so an entry not assigned below does not hold an
    // indeterminate pointer.
    GameCallbackTable table{};
    table.ReceiveMessage = ReceiveCommand;
    table.GetCharacterInfo = GetCharacterInfo;
    table.NavNodeBegin = NavNodeBegin;
    table.NavNodeEnd = NavNodeEnd;
    table.GetGameTime = GetGameTime;
    table.GetNavNode = GetNavNode;
    table.PlaceNavNode = PlaceNavNode;
    table.PlaceNavNodes = PlaceNavNodes;
    table.DeleteNavNodes = DeleteNavNodes;
    table.CheckVisible = CheckVisible;
    // The portal entries share the room functions, so they too give an empty range.
    table.NavPortalNodeBegin = NavNodeBegin;
    table.NavPortalNodeEnd = NavNodeEnd;
    table.NavLock = NavLock;
    table.NavUnlock = NavUnlock;
    return table;
}
