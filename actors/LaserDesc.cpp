/*
 * Loads a bolt's settings, sounds and optional model, and draws the bolt at a given placement. The
 * constructor does all the reading, so drawing only chooses between the loaded model and a
 * built-in shape.
 */
#include "actors/LaserDesc.h"

#include <cmath>

#include "actors/ActorContext.h"
#include "core/ZelError.h"
#include "core/fwini.h"
#include "render/Renderer.h"
#include "world/ZelRoom.h"

namespace {

// Corners of the default bolt in its own frame: a small triangle at the tail and a point three
// units ahead along y.
const Vertex3 kBoltA(-0.1f, 0.0f, -0.086f);
const Vertex3 kBoltB(0.1f, 0.0f, -0.086f);
const Vertex3 kBoltC(0.0f, 0.0f, 0.086f);
const Vertex3 kBoltD(0.0f, 3.0f, 0.0f);

}  // namespace

LaserDesc::LaserDesc(const fwini& ini, ActorContext& game) : ObjDesc(ini, game) {
    bounceCount_ = ini.GetInt("Stats", "BounceCount", 0);
    damage_ = ini.GetInt("Stats", "Damage", 10);
    speed_ = ini.GetFloat("Stats", "Speed", 0.5f);
    lifeTime_ = ini.GetInt("Stats", "LifeTime", 10000);
    impactOnTimeout_ = ini.GetBool("Stats", "ImpactOnTO", false);
    timeScale_ = ini.GetFloat("Stats", "TimeScale", 1.0f);
    ini.GetString("Stats", "Impact", impactFile_, "LaserImpact.rof");
    hasImpact_ = impactFile_ != "None";
    // Channels are written as 0 to 255 and kept as 0 to 1; a missing one counts as full, so the
    // default is white.
    colour_ = Vertex3(ini.GetFloat("Stats", "ColorR", 255.0f) / 255.0f,
                      ini.GetFloat("Stats", "ColorG", 255.0f) / 255.0f,
                      ini.GetFloat("Stats", "ColorB", 255.0f) / 255.0f);

    std::string sound;
    ini.GetString("Sounds", "Shoot", sound, "");
    shootSound_ = TakeSound(game, sound, 1);
    ini.GetString("Sounds", "Ricochet", sound, "");
    ricochetSound_ = TakeSound(game, sound, 1);

    std::string model;
    // "~" stands for a missing key and selects the built-in bolt.
    ini.GetString("Graphics", "Draw", model, "~");
    if (model != "~") {
        drawModel_ = game.Assets().LoadRoomFile(model);
        // A model that is named but holds no room stops the construction instead of falling back
        // to the built-in bolt.
        if (drawModel_ == nullptr)
            throw ZelError("Bad description (model " + model + " holds no room)");
        if (Renderer* renderer = game.GetRenderer())
            drawModel_->ComputeLighting(*renderer);
    }
}

void LaserDesc::Draw(Renderer& renderer, const Matrix& placement, int /*flags*/) {
    const int32_t age = renderer.GetFrameTime();
    // At age 400 a scale of 2.5 draws the model as of 1000. A scale close to zero leaves the age
    // unscaled.
    if (std::fabs(timeScale_) > kGeomEps)
        renderer.SetFrameTime(TruncToInt32(static_cast<float>(age) * timeScale_));
    if (drawModel_ != nullptr) {
        drawModel_->DrawTransformed(renderer, placement);
    } else {
        DrawDefaultBolt(renderer, placement);
    }
    // The frame time belongs to the renderer, so it is put back for whatever is drawn next.
    renderer.SetFrameTime(age);
}

void LaserDesc::DrawDefaultBolt(Renderer& renderer, const Matrix& placement) const {
    const Vertex3 a = placement.TransformPoint(kBoltA);
    const Vertex3 b = placement.TransformPoint(kBoltB);
    const Vertex3 c = placement.TransformPoint(kBoltC);
    const Vertex3 d = placement.TransformPoint(kBoltD);
    renderer.BindTexture(0);
    renderer.SetColor(colour_);
    // The first triangle closes the tail and the other three meet at the tip d. Each shared edge
    // runs in opposite directions in its two triangles, so all four wind the same way; keep that
    // when changing the corner order.
    renderer.DrawTriangle(&a, &c, &b);
    renderer.DrawTriangle(&b, &c, &d);
    renderer.DrawTriangle(&d, &c, &a);
    renderer.DrawTriangle(&d, &a, &b);
}
