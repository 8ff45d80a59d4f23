#pragma once
// Description of a laser bolt (also of the shards an impact scatters): damage, speed, bounces,
// lifetime, the impact it leaves, its sounds, and how it is drawn.
#include <cstdint>
#include <string>

#include "actors/ObjDesc.h"

class ZelRoom;

class LaserDesc : public ObjDesc {
public:
    // [Stats], [Sounds] and [Graphics] keys; the Draw model, when named, is read and lit once.
    LaserDesc(const fwini& ini, ActorContext& game);

    int GetType() const override { return kDescLaser; }
    // Draws the model (or the default four-triangle bolt in the colour) placed by `placement`,
    // with the renderer's frame time (the bolt's age) scaled by TimeScale meanwhile.
    void Draw(Renderer& renderer, const Matrix& placement, int flags) override;

    Sound* GetShootSound() const { return shootSound_; }
    Sound* GetRicochetSound() const { return ricochetSound_; }
    int32_t GetBounceCount() const { return bounceCount_; }
    int32_t GetDamage() const { return damage_; }
    float GetSpeed() const { return speed_; }
    ZelRoom* GetDrawModel() const { return drawModel_; }
    const Vertex3& GetColour() const { return colour_; }
    int32_t GetLifeTime() const { return lifeTime_; }
    bool ImpactOnTimeout() const { return impactOnTimeout_; }
    // False when Impact is "None" (exactly).
    bool HasImpact() const { return hasImpact_; }
    float GetTimeScale() const { return timeScale_; }
    const std::string& GetImpactFile() const { return impactFile_; }

private:
    void DrawDefaultBolt(Renderer& renderer, const Matrix& placement) const;

    Sound* shootSound_ = nullptr;
    Sound* ricochetSound_ = nullptr;
    int32_t bounceCount_ = 0;
    int32_t damage_ = 10;
    float speed_ = 0.5f;
    ZelRoom* drawModel_ = nullptr;  // shared through the room-file cache; null: default bolt
    Vertex3 colour_{1.0f, 1.0f, 1.0f};
    int32_t lifeTime_ = 10000;
    bool impactOnTimeout_ = false;
    bool hasImpact_ = true;
    float timeScale_ = 1.0f;
    std::string impactFile_;
};
