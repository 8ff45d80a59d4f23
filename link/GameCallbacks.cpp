// The callbacks the game hands to the AI library. None lets an exception out: a failure is shown
// on the HUD message lines and the callback gives its empty result.
#include <exception>
#include <list>
#include <mutex>

#include "actors/Character.h"
#include "actors/DestroyableObject.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectsIn.h"
#include "actors/WorldObject.h"
#include "core/BBox.h"
#include "core/CAIMessage.h"
#include "core/GameObjInfo.h"
#include "core/Vertex4.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/AIHost.h"
#include "link/LinkContext.h"
#include "nav/NavNet.h"
#include "world/Drawable.h"
#include "world/ZelRoom.h"

namespace {

long ReceiveCommand(uintptr_t host, CAIMessage* command) {
    // The command crosses from the library, which gives up its ownership here.
    std::unique_ptr<CAIMessage> owned(command);
    AIHost* aiHost = AIHost::FromHostValue(host);
    if (aiHost == nullptr)
        return 0;
    try {
        return aiHost->ReceiveCommand(std::move(owned));
    } catch (const std::exception& error) {
        ReportCallbackError(aiHost->GetContext(), "ReceiveMessage", error);
    } catch (...) {
    }
    return 0;
}

GameObjInfo* GetCharacterInfo(uintptr_t host, int32_t objectId) {
    LinkContext* game = ContextOfHost(host);
    if (game == nullptr)
        return nullptr;
    try {
        // Under the Game lock the object cannot be removed while its snapshot is taken, and
        // under its own lock the game thread does not change it meanwhile. The time is read
        // last: read earlier, a thread held up before the locks would place the object where
        // its present motion had it long ago.
        std::lock_guard<std::recursive_mutex> hold(game->Lock());
        WorldObject* object = game->Objects().FindObject(objectId);
        if (object == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> still(object->SharedLock());
        return object->MakeInfo(game->Clock().GameTimeNow());
    } catch (const std::exception& error) {
        ReportCallbackError(game, "GetCharacterInfo", error);
    } catch (...) {
    }
    return nullptr;
}

uint32_t GetGameTime(uintptr_t host) {
    LinkContext* game = ContextOfHost(host);
    return game != nullptr ? static_cast<uint32_t>(game->Clock().WindowGameTime()) : 0;
}

// Whether an object of the room blocks the segment under the flags (1 characters, 2
// destroyable objects).
bool BlockedByObject(const Room& room, const WorldObject& viewer, const WorldObject& target,
                     const Vertex3& eye, const Vertex3& point, uint32_t flags, int32_t time) {
    const Matrix world;  // the objects' boxes are in world coordinates
    for (WorldObject* object : ObjectsIn(room)) {
        if (object == &viewer || object == &target)
            continue;
        const int type = object->GetType();
        const bool tested = ((flags & 1u) != 0 && type == Character::kType) ||
                            ((flags & 2u) != 0 && type == DestroyableObject::kType);
        if (!tested)
            continue;
        std::lock_guard<std::mutex> still(object->SharedLock());
        if (object->HitSegmentTransformed(time, eye, point, world, nullptr, nullptr))
            return true;
    }
    return false;
}

bool CheckVisible(uintptr_t host, int32_t viewerId, int32_t targetId, const Vertex3* point,
                  int32_t roomIndex, uint32_t flags) {
    LinkContext* game = ContextOfHost(host);
    if (game == nullptr || point == nullptr)
        return false;
    try {
        return LineOfSight(*game, viewerId, targetId, *point, roomIndex, flags);
    } catch (const std::exception& error) {
        ReportCallbackError(game, "CheckVisible", error);
    } catch (...) {
    }
    return false;
}

}  // namespace

bool LineOfSight(ActorContext& game, int32_t viewerId, int32_t targetId, const Vertex3& point,
                 int32_t roomIndex, uint32_t flags) {
    // The Game lock keeps the two objects and the room's object list in place throughout; each
    // object's own lock keeps the game thread from moving it while its place is read. The time
    // is read under the Game lock, as in the snapshot.
    std::lock_guard<std::recursive_mutex> hold(game.Lock());
    const int32_t time = game.Clock().GetFrameTime();
    WorldObject* viewer = game.Objects().FindObject(viewerId);
    WorldObject* target = game.Objects().FindObject(targetId);
    Level* level = game.GetLevel();
    if (viewer == nullptr || target == nullptr || level == nullptr)
        return false;
    Room* room = level->GetRoom(roomIndex);
    const Drawable* geometry = room != nullptr && room->GetZelRoom() != nullptr
                                   ? room->GetZelRoom()->GetObjectList()
                                   : nullptr;
    if (geometry == nullptr)
        return false;

    BBox targetBox;
    Vertex3 eye;
    {
        std::lock_guard<std::mutex> still(viewer->SharedLock());
        if (roomIndex != viewer->GetLocation().GetRoomID())
            return false;
        eye = viewer->GetLocation().GetPositionAt(time);
    }
    {
        std::lock_guard<std::mutex> still(target->SharedLock());
        target->GetBoundingBox(targetBox, time);
    }
    const float targetWidth = targetBox.max.x - targetBox.min.x;
    eye.z += viewer->GetHeight() * 0.5f;

    Vertex3 hit;
    const Drawable* hitDrawable = nullptr;
    int triangle = 0;
    if (geometry->NearestSegmentHit(time, eye, point, &hit, &hitDrawable, &triangle)) {
        const bool onTarget = targetWidth * targetWidth > (hit - point).LengthSquared();
        const bool beforeWall = (point - eye).LengthSquared() < (hit - eye).LengthSquared();
        if (!onTarget && !beforeWall)
            return false;
    }
    if (flags == 0)
        return true;
    return !BlockedByObject(*room, *viewer, *target, eye, point, flags, time);
}

LinkContext* ContextOfHost(uintptr_t host) {
    AIHost* aiHost = AIHost::FromHostValue(host);
    return aiHost != nullptr ? aiHost->GetContext() : nullptr;
}

void ReportCallbackError(ActorContext* game, const char* callback, const std::exception& error) {
    if (game != nullptr)
        game->ShowMessage(std::string(callback) + ": " + error.what(), Vertex4(0, 0, 0, -1), -1);
}

GameCallbackTable MakeGameCallbackTable() {
    GameCallbackTable table{};
    table.ReceiveMessage = ReceiveCommand;
    table.GetCharacterInfo = GetCharacterInfo;
    table.GetGameTime = GetGameTime;
    table.CheckVisible = CheckVisible;
    AddNavCallbacks(table);  // GameCallbacks_Nav.cpp
    return table;
}
