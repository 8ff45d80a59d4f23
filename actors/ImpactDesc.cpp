/*
 * Reads an impact's settings and scatters its shards. SpawnShards limits the number by the shards
 * already alive, then picks a type, a random direction and a placement for each and posts it as a
 * LaserBolt to be added to the room. All random choices come from the game's generator, so the
 * order of the draws is part of the result.
 */
#include "actors/ImpactDesc.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "actors/ActorContext.h"
#include "actors/LaserDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/ObjectsIn.h"
#include "actors/Projectile.h"
#include "core/GameRandom.h"
#include "core/GameTime.h"
#include "core/Location4D.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "level/Level.h"
#include "level/Room.h"

namespace {

// Angle of a draw of the game's random generator: 0 to 2 pi.
float DrawAngle() {
    // A draw of 8192 gives pi / 2, and 16384 gives pi.
    return static_cast<float>(GameRandom::Next()) * std::numbers::pi_v<float> / 16384.0f;
}

// The placement of a shard flying along d from the point: its forward axis (-y) along d.
Matrix ShardPlacement(const Vertex3& d, const Vertex3& point) {
    const Vertex3 back = d * -1.0f;
    // Straight up, a cross product with the z axis would be zero, so steep upward directions use
    // the y axis: d (0, 0, 1) gives back (0, 0, -1) and side (1, 0, 0).
    const Vertex3 side = d.z >= 0.86f ? back.Cross(Vertex3(0.0f, 1.0f, 0.0f))
                                      : back.Cross(Vertex3(0.0f, 0.0f, 1.0f));
    return Matrix(side, back, side.Cross(back), point);
}

// The description of a shard type; null when its file is missing, so that the shard is
// skipped instead of ending the event that spawns it.
ObjDesc* FindShardDesc(ActorContext& game, const std::string& name) {
    try {
        return game.Assets().GetDescription(name);
    } catch (const ZelError&) {
        return nullptr;
    }
}

}  // namespace

ImpactDesc::ImpactDesc(const fwini& ini, ActorContext& game) : ObjDesc(ini, game) {
    shardCount_ = ReadCount(ini, "Stats", "ShardCount", 6);
    const int typeCount = ReadCount(ini, "Stats", "ShardTypes", 1);
    dispersion_ = ini.GetInt("Stats", "Dispersion", 0);
    typeSelection_ = ini.GetInt("Stats", "TypeSelection", 0);
    shardTypes_.resize(static_cast<std::size_t>(typeCount));
    // Keys count from 1 and the vector from 0, so Type1 fills element 0. A missing key falls back
    // to Spark.rof.
    for (int n = 1; n <= typeCount; ++n) {
        ini.GetString("Stats", "Type" + std::to_string(n),
                      shardTypes_[static_cast<std::size_t>(n - 1)], "Spark.rof");
    }
    std::string sound;
    ini.GetString("Sounds", "Impact", sound, "");
    impactSound_ = TakeSound(game, sound, 1);
}

int ImpactDesc::CountLiveShards(ActorContext& game) {
    // Held for the whole walk over the rooms; the mutex is recursive, so a caller that already
    // holds it can still call this.
    std::lock_guard<std::recursive_mutex> hold(game.Lock());
    const Level* level = game.GetLevel();
    if (level == nullptr)
        return 0;
    int live = 0;
    for (int n = 1; n <= level->GetRoomCount(); ++n) {
        const Room* room = level->GetRoom(n);
        if (room == nullptr)
            continue;
        for (const WorldObject* object : ObjectsIn(*room)) {
            // Bolts fired by weapons are skipped; only those marked by MarkShard count towards the
            // limit.
            if (const auto* bolt = dynamic_cast<const LaserBolt*>(object); bolt && bolt->IsShard())
                ++live;
        }
    }
    return live;
}

void ImpactDesc::SpawnShards(ActorContext& game, int roomId, const Vertex3& point,
                             int32_t time) const {
    const int32_t typeCount = GetShardTypeCount();
    if (typeCount == 0)
        return;  // no shard type to draw from
    const int32_t room = kMaxLiveShards - CountLiveShards(game);
    // With 253 shards alive and a ShardCount of 6, three are added. At the limit or above it the
    // count is zero or negative and the loop doesn't run.
    const int32_t count = std::min(shardCount_, room);
    for (int32_t i = 0; i < count; ++i) {
        // A nonzero TypeSelection takes the types in turn, 0, 1, 2, 0 with three of them; zero
        // draws one at random.
        const int32_t type = typeSelection_ != 0 ? i % typeCount : GameRandom::Next() % typeCount;
        ObjDesc* found = FindShardDesc(game, GetShardTypeName(type));
        // A skipped shard isn't replaced, so fewer than count may appear. The type test also makes
        // the static_cast below valid.
        if (found == nullptr || found->GetType() != kDescLaser)
            continue;
        auto* shardDesc = static_cast<LaserDesc*>(found);

        const float yaw = DrawAngle();
        // A pitch of pi / 2 makes d point straight up whatever the yaw, and takes no draw from the
        // generator.
        const float pitch = dispersion_ == 1 ? std::numbers::pi_v<float> / 2.0f : DrawAngle();
        const Vertex3 d(std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw),
                        std::sin(pitch));

        Location4D location;
        location.roomId = roomId;
        location.SetMatrix(ShardPlacement(d, point), time);
        location.velocity = d * shardDesc->GetSpeed();

        auto shard = std::make_unique<LaserBolt>(shardDesc, location, time, 0);
        // Marked before ownership passes to the event, as the pointer is empty afterwards.
        shard->MarkShard();
        auto add = AddObjectEvent::ForCurrentLevel(game, std::move(shard), roomId, 0);
        if (add == nullptr)
            continue;  // no level or no such room: the event freed the shard
        add->SetRemovalTime(gametime::Add(time, shardDesc->GetLifeTime()));
        add->SetOwner(&game);
        game.GameTimeQueue().Post(time, std::move(add));
    }
}
