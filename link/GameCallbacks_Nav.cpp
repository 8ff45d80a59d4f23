// The nav callbacks the game hands to the AI library: the rooms' node lists, placement, the
// node-deletion queue and the nav lock. Each takes the game's nav lock around its work (the
// library may hold it already: the lock is recursive) and lets no exception out.
#include <exception>
#include <mutex>

#include "core/GameCallbackTable.h"
#include "core/Vertex4.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "link/LinkContext.h"
#include "nav/NavNet.h"

namespace {

// Begin and End of a room that does not exist.
NavNodeList& NoNodes() {
    static NavNodeList empty;
    return empty;
}

// The room's net, or null. The level is looked up under the Game lock, which nests inside the
// nav lock.
NavNet* NetOf(ActorContext& game, int32_t roomIndex) {
    std::lock_guard<std::recursive_mutex> hold(game.Lock());
    Level* level = game.GetLevel();
    Room* room = level != nullptr ? level->GetRoom(roomIndex) : nullptr;
    return room != nullptr ? &room->GetNavNet() : nullptr;
}

template <class Answer, class Work>
Answer UnderNavLock(uintptr_t host, int32_t roomIndex, const char* name, Answer none, Work work) {
    LinkContext* game = ContextOfHost(host);
    if (game == nullptr)
        return none;
    try {
        std::lock_guard<std::recursive_mutex> hold(game->NavLock());
        NavNet* net = NetOf(*game, roomIndex);
        return net != nullptr ? work(*net) : none;
    } catch (const std::exception& error) {
        ReportCallbackError(game, name, error);
    } catch (...) {
    }
    return none;
}

NavNodeIter NavNodeBegin(uintptr_t host, int32_t room) {
    return UnderNavLock(host, room, "NavNodeBegin", NoNodes().begin(),
                        [](NavNet& net) { return net.Nodes().begin(); });
}

NavNodeIter NavNodeEnd(uintptr_t host, int32_t room) {
    return UnderNavLock(host, room, "NavNodeEnd", NoNodes().end(),
                        [](NavNet& net) { return net.Nodes().end(); });
}

NavNodeIter NavPortalNodeBegin(uintptr_t host, int32_t room) {
    return UnderNavLock(host, room, "NavPortalNodeBegin", NoNodes().begin(),
                        [](NavNet& net) { return net.PortalNodes().begin(); });
}

NavNodeIter NavPortalNodeEnd(uintptr_t host, int32_t room) {
    return UnderNavLock(host, room, "NavPortalNodeEnd", NoNodes().end(),
                        [](NavNet& net) { return net.PortalNodes().end(); });
}

NavNode* GetNavNode(uintptr_t host, int32_t room, const Vertex3& point) {
    return UnderNavLock(host, room, "GetNavNode", static_cast<NavNode*>(nullptr),
                        [&](NavNet& net) { return net.FindNearestNode(point); });
}

NavNode* PlaceNavNode(uintptr_t host, int32_t room, NavNodeIter& position, const Vertex3& point,
                      bool force, float* heights) {
    position = NoNodes().end();
    return UnderNavLock(host, room, "PlaceNavNode", static_cast<NavNode*>(nullptr),
                        [&](NavNet& net) {
                            return net.PlaceNode(position, point, force, NavNet::kCostWeight,
                                                 NavNet::kValueWeight, heights);
                        });
}

NavNode* PlaceNavNodes(uintptr_t host, int32_t room, NavNodeIter& position, const Vertex3& point,
                       bool force, const BBox&, float) {
    position = NoNodes().end();
    return UnderNavLock(host, room, "PlaceNavNodes", static_cast<NavNode*>(nullptr),
                        [&](NavNet& net) { return net.PlaceNodes(position, point, force); });
}

void DeleteNavNodes(uintptr_t host, int32_t roomIndex, NavNodeIter& position) {
    AIHost* aiHost = AIHost::FromHostValue(host);
    LinkContext* game = ContextOfHost(host);
    if (game == nullptr)
        return;
    try {
        Room* room = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(game->Lock());
            Level* level = game->GetLevel();
            room = level != nullptr ? level->GetRoom(roomIndex) : nullptr;
        }
        // Queued outside the Game lock: the 50th request calls into the library.
        if (room != nullptr)
            aiHost->QueueNodeDeletion(room, position);
    } catch (const std::exception& error) {
        ReportCallbackError(game, "DeleteNavNodes", error);
    } catch (...) {
    }
}

void NavLock(uintptr_t host) {
    if (LinkContext* game = ContextOfHost(host))
        game->NavLock().lock();
}

void NavUnlock(uintptr_t host) {
    if (LinkContext* game = ContextOfHost(host))
        game->NavLock().unlock();
}

}  // namespace

void AddNavCallbacks(GameCallbackTable& table) {
    table.NavNodeBegin = NavNodeBegin;
    table.NavNodeEnd = NavNodeEnd;
    table.GetNavNode = GetNavNode;
    table.PlaceNavNode = PlaceNavNode;
    table.PlaceNavNodes = PlaceNavNodes;
    table.DeleteNavNodes = DeleteNavNodes;
    table.NavPortalNodeBegin = NavPortalNodeBegin;
    table.NavPortalNodeEnd = NavPortalNodeEnd;
    table.NavLock = NavLock;
    table.NavUnlock = NavUnlock;
}
