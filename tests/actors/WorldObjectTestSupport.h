#pragma once
// A small world object for the motion tests: an upright box of a test description that records
// its contacts and steering calls, and on a contact with a floor stands on it (the response a
// real object class gives), and on any other contact stops.
#include <sstream>
#include <vector>

#include "actors/ActorContext.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectMotionEvents.h"
#include "actors/WorldObject.h"
#include "core/fwini.h"
#include "render/Preferences.h"
#include "stream/Event.h"
#include "tests/support/GameTimeRunner.h"
#include "world/CollisionHit.h"
#include "world/TriMesh.h"

namespace motiontest {

class BoxDesc : public ObjDesc {
public:
    BoxDesc(ActorContext& game, float width, float height, const Vertex3& eye)
        : ObjDesc(EmptyIni(), game), width_(width), height_(height) {
        eyeOffset_ = eye;
    }
    float GetWidth() const override { return width_; }
    float GetHeight() const override { return height_; }

private:
    static const fwini& EmptyIni() {
        static std::istringstream text("");
        static fwini ini(text);
        return ini;
    }
    float width_;
    float height_;
};

struct SteerCall {
    int32_t time;
    bool withHit;
};

class Box : public WorldObject {
public:
    Box(ObjDesc* desc, const Location4D& location) : WorldObject(desc, location, 0, 0) {}

    void OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit) override {
        hits.push_back({time, hit});
        location_.Update(time);
        if (hit.normal.z > game.Prefs().Nav().floorCos) {
            // Stand on the floor: no motion into it.
            SetMotionContext(time, hit.normal, dynamic_cast<const TriMesh*>(hit.drawable),
                             hit.triangle);
            location_.SetPosition(hit.position + hit.normal * 0.001f, time);
            location_.velocity -= hit.normal * location_.velocity.Dot(hit.normal);
            location_.acceleration -= hit.normal * location_.acceleration.Dot(hit.normal);
            ScheduleObjectUpdate(game, location_, time, time + 50);
        } else {
            location_.velocity = Vertex3();
            location_.acceleration = Vertex3();
        }
    }
    bool SteerToGoal(ActorContext& /*game*/, int32_t time, const CollisionHit* hit) override {
        steers.push_back({time, hit != nullptr});
        return false;
    }

    struct Hit {
        int32_t time;
        CollisionHit hit;
    };
    std::vector<Hit> hits;
    std::vector<SteerCall> steers;
};

// Runs the game-time events due up to `end` (exclusive), one millisecond at a time.
inline void RunGameTime(Game& game, int32_t from, int32_t end) {
    for (int32_t now = from; now <= end; ++now)
        testsupport::RunGameTimeFrame(game, now);
}

}  // namespace motiontest
