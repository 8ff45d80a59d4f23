#pragma once
// Description of an impact: the shards (small laser bolts) that scatter from the point where a
// bolt ends.
#include <cstdint>
#include <string>
#include <vector>

#include "actors/ObjDesc.h"

class ImpactDesc : public ObjDesc {
public:
    // [Stats] ShardCount, ShardTypes, Dispersion, TypeSelection, Type1..; [Sounds] Impact.
    ImpactDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescImpact; }

    // The most shards alive in a level at once; an impact adds no more beyond it.
    static constexpr int kMaxLiveShards = 256;

    // Adds ShardCount laser bolts at the point of the room, each flying in its own direction
    // (straight up with Dispersion 1) at its description's speed, posted at `time` and removed
    // after its lifetime, while fewer than kMaxLiveShards shards live in the level. Shards whose
    // type names no Laser description are skipped.
    void SpawnShards(ActorContext& game, int roomId, const Vertex3& point, int32_t time) const;
    // The shards that live in the game's level.
    static int CountLiveShards(ActorContext& game);

    Sound* GetImpactSound() const { return impactSound_; }
    int32_t GetShardCount() const { return shardCount_; }
    int32_t GetShardTypeCount() const { return static_cast<int32_t>(shardTypes_.size()); }
    // 0-based; the name of the shard type's Laser description.
    const std::string& GetShardTypeName(int i) const {
        return shardTypes_[static_cast<std::size_t>(i)];
    }
    int32_t GetDispersion() const { return dispersion_; }
    int32_t GetTypeSelection() const { return typeSelection_; }

private:
    Sound* impactSound_ = nullptr;
    int32_t shardCount_ = 6;
    std::vector<std::string> shardTypes_;
    int32_t dispersion_ = 0;
    int32_t typeSelection_ = 0;
};
