/*
 * Works out how much light of each kind reaches a surface point, and passes the same lights to the
 * renderer, to a stream and to parameter records. Illuminate starts the lighting of a drawable
 * whose bounds the light touches, so the constructors have to set bounds_ from the final range and
 * position. The omni and spot lights share their fields, their bounds and the last steps of
 * GetContribution: Reaching applies the facing, the fade with distance and the shadow test.
 */
#include "world/Light.h"

#include <cmath>

#include "render/Renderer.h"
#include "stream/BlockReader.h"
#include "world/Drawable.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kAtLight = 0.00001f;

Vertex3 Scaled(const Vertex3& colour, float d) {
    return colour * d;
}

// Does nothing for a null record, so a caller of ExportParameters may pass null and still get its
// return value. Without a vector, the record's old vector values stay as they were.
void FillRecord(LightParameters* out, float kind, const Vertex3& colour, const Vertex3* vector) {
    if (out == nullptr) {
        return;
    }
    out->kind = kind;
    out->colour[0] = colour.x;
    out->colour[1] = colour.y;
    out->colour[2] = colour.z;
    if (vector != nullptr) {
        out->vector[0] = vector->x;
        out->vector[1] = vector->y;
        out->vector[2] = vector->z;
    }
}

void WriteLightVertex(std::ostream& out, const Vertex3& v) {
    blockio::WriteFloat(out, v.x);
    blockio::WriteFloat(out, v.y);
    blockio::WriteFloat(out, v.z);
}

}  // namespace

// The box test is only a coarse filter: a drawable that passes may still hold points beyond the
// light's range, which GetContribution turns down one by one.
void Light::Illuminate(int time, Drawable& drawable) const {
    if (GetBounds()->Overlaps(*drawable.GetBounds())) {
        drawable.ApplyLight(time, *this);
    }
}

// Ambient ------------------------------------------------------------------------------------

AmbientLight::AmbientLight(const Vertex3& colour) : colour_(colour) {
    bounds_ = BBox::Full();
}

AmbientLight::AmbientLight(BlockReader& reader) : colour_(reader.ReadVertex3()) {
    bounds_ = BBox::Full();
}

void AmbientLight::Print(std::ostream& out) const {
    out << "Ambient Light: color " << colour_ << "\n";
}

void AmbientLight::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockAmbientLight, 1);
    WriteLightVertex(out, colour_);
}

void AmbientLight::Prepare(Renderer& renderer) const {
    renderer.SetAmbient(colour_);
}

Vertex3 AmbientLight::GetContribution(int, const Vertex3&, const Vertex3&, const Drawable*) const {
    return colour_;
}

int AmbientLight::ExportParameters(LightParameters* out) const {
    FillRecord(out, 0.0f, colour_, nullptr);
    return 1;
}

// Omni ---------------------------------------------------------------------------------------

OmniLight::OmniLight(const Vertex3& colour, const Attenuation& range, const Vertex3& position)
    : range_(range), position_(position) {
    colour_ = colour;
    SetRangeBounds();
}

OmniLight::OmniLight(BlockReader& reader) {
    ReadOmniFields(reader);
    SetRangeBounds();
}

void OmniLight::ReadOmniFields(BlockReader& reader) {
    colour_ = reader.ReadVertex3();
    range_.nearDistance = reader.ReadFloat();
    range_.farDistance = reader.ReadFloat();
    range_.factor = reader.ReadFloat();
    position_ = reader.ReadVertex3();
}

void OmniLight::WriteOmniFields(std::ostream& out) const {
    WriteLightVertex(out, colour_);
    blockio::WriteFloat(out, range_.nearDistance);
    blockio::WriteFloat(out, range_.farDistance);
    blockio::WriteFloat(out, range_.factor);
    WriteLightVertex(out, position_);
}

// A far distance of zero or less means unlimited range, hence the full box. Otherwise the box
// encloses the sphere of that radius: a light at (10, 0, 0) with far 5 spans x from 5 to 15. The
// reading constructors call this after the fields are in, as it depends on both range_ and
// position_.
void OmniLight::SetRangeBounds() {
    const float far = range_.farDistance;
    if (far > 0.0f) {
        bounds_ = BBox(position_ - Vertex3(far, far, far), position_ + Vertex3(far, far, far));
    } else {
        bounds_ = BBox::Full();
    }
}

void OmniLight::Print(std::ostream& out) const {
    out << "Omni Light: \n color: " << colour_ << "\n position: " << position_ << "\n";
}

void OmniLight::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockOmniLight, 1);
    WriteOmniFields(out);
}

void OmniLight::Prepare(Renderer& renderer) const {
    const int i = renderer.AddLight(1);
    // A negative index means the renderer gave the light no slot, so it is left out.
    if (i >= 0) {
        renderer.SetLightColor(i, colour_);
        renderer.SetLightRange(i, range_);
        renderer.SetLightPosition(i, position_);
    }
}

// Leaves d whole up to the near distance, then lowers it linearly to zero at the far distance:
// with near 10 and far 30, a point at 20 keeps (30 - 20) / (30 - 10), or half. Callers have
// already turned down points beyond far, so reaching the division implies near < far and the
// divisor is above zero.
float OmniLight::Fade(float d, float distance) const {
    if (range_.farDistance > 0.0f && distance > range_.nearDistance) {
        d = d * (range_.farDistance - distance) / (range_.farDistance - range_.nearDistance);
    }
    return d;
}

// Passing null for the casters turns shadows off. The three null arguments are there because only
// the yes or no of the hit is used.
bool OmniLight::Shadowed(int time, const Vertex3& point, const Drawable* shadowCasters) const {
    return shadowCasters != nullptr &&
           shadowCasters->SegmentHit(time, position_, point, nullptr, nullptr, nullptr);
}

Vertex3 OmniLight::GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                                   const Drawable* shadowCasters) const {
    const Vertex3 toLight = position_ - point;
    const float distance = toLight.Length();
    if (range_.farDistance > 0.0f && distance > range_.farDistance) {
        return {};
    }
    // Too close to the light, the direction to it has no dependable value, so the division is
    // avoided and the full colour returned whatever the normal.
    if (distance <= kAtLight) {
        return colour_;
    }
    return Reaching(time, point, (toLight / distance).Dot(normal), distance, 1.0f, shadowCasters);
}

// Takes facing as the cosine between the normal and the direction to the light; zero or less means
// the surface is turned away. That test comes first, which spares such points the segment test.
// The scale carries the spot light's cone factor and is 1 for an omni light.
Vertex3 OmniLight::Reaching(int time, const Vertex3& point, float facing, float distance,
                            float scale, const Drawable* shadowCasters) const {
    if (facing <= 0.0f) {
        return {};
    }
    const float d = Fade(facing, distance);
    if (Shadowed(time, point, shadowCasters)) {
        return {};
    }
    return Scaled(colour_, d * scale);
}

int OmniLight::ExportParameters(LightParameters* out) const {
    // The kinds in these records are numbered apart from those given to AddLight: an omni light is
    // 2 here and 1 there, a directional light 1 here and 3 there.
    FillRecord(out, 2.0f, colour_, &position_);
    return 1;
}

// Directional --------------------------------------------------------------------------------

DirLight::DirLight(const Vertex3& colour, const Vertex3& direction) : direction_(direction) {
    colour_ = colour;
    bounds_ = BBox::Full();
}

DirLight::DirLight(BlockReader& reader) {
    colour_ = reader.ReadVertex3();
    direction_ = reader.ReadVertex3();
    bounds_ = BBox::Full();
}

void DirLight::Print(std::ostream& out) const {
    out << "Dir Light: \n color: " << colour_ << "\n direction: " << direction_ << "\n";
}

void DirLight::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockDirLight, 1);
    WriteLightVertex(out, colour_);
    WriteLightVertex(out, direction_);
}

void DirLight::Prepare(Renderer& renderer) const {
    const int i = renderer.AddLight(3);
    if (i >= 0) {
        renderer.SetLightColor(i, colour_);
        renderer.SetLightDirection(i, direction_);
    }
}

// Surfaces whose normal points along direction_ are lit, so the vector runs from the surface
// towards the light. It is not normalised here, so its length scales the brightness. Neither
// distance nor shadow casters play a part.
Vertex3 DirLight::GetContribution(int, const Vertex3&, const Vertex3& normal,
                                  const Drawable*) const {
    const float d = direction_.Dot(normal);
    return d > 0.0f ? Scaled(colour_, d) : Vertex3();
}

int DirLight::ExportParameters(LightParameters* out) const {
    FillRecord(out, 1.0f, colour_, &direction_);
    return 1;
}

// Spot ---------------------------------------------------------------------------------------

SpotLight::SpotLight(const Vertex3& colour, const Attenuation& range, const Vertex3& position,
                     const Vertex3& direction, float inner, float outer)
    : OmniLight(colour, range, position), direction_(direction), inner_(inner), outer_(outer) {}

SpotLight::SpotLight(BlockReader& reader) {
    ReadOmniFields(reader);
    direction_ = reader.ReadVertex3();
    inner_ = reader.ReadFloat();
    outer_ = reader.ReadFloat();
    // Repeated here because the default base constructor ran before the range and position were
    // read.
    SetRangeBounds();
}

void SpotLight::Print(std::ostream& out) const {
    out << "Spot Light: \n color:      " << colour_ << "\n position:   " << position_
        << "\n direction:  " << direction_ << "\n inner: " << inner_ << " outer: " << outer_
        << "\n";
}

void SpotLight::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockSpotLight, 1);
    // Writes the shared fields directly, since OmniLight::Write would put an omni header in front
    // of them. The order has to match the reading constructor.
    WriteOmniFields(out);
    WriteLightVertex(out, direction_);
    blockio::WriteFloat(out, inner_);
    blockio::WriteFloat(out, outer_);
}

void SpotLight::Prepare(Renderer& renderer) const {
    const int i = renderer.AddLight(2);
    if (i >= 0) {
        renderer.SetLightColor(i, colour_);
        renderer.SetLightRange(i, range_);
        renderer.SetLightPosition(i, position_);
        // In GetContribution direction_ is compared with the vector from the point to the light,
        // so it points back against the beam; the renderer is given the opposite direction.
        renderer.SetLightDirection(i, direction_.Negated());
        renderer.SetLightSpotAngle(i, inner_, outer_);
    }
}

Vertex3 SpotLight::GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                                   const Drawable* shadowCasters) const {
    const Vertex3 toLight = position_ - point;
    const float distance = toLight.Length();
    if (range_.farDistance > 0.0f && distance > range_.farDistance) {
        return {};
    }
    if (distance <= 0.0f) {
        return colour_;
    }
    const Vertex3 unit = toLight / distance;
    float cosine = unit.Dot(direction_);
    // Rounding can push the dot product just past 1 or -1, where acos yields NaN; the comparisons
    // below would then be false and the point would be lit at full strength.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    // The factor 360 / pi gives twice the angle off the axis, in degrees, so inner_ and outer_ are
    // full cone widths: a point 20 degrees off the axis yields 40.
    const float angle = std::acos(cosine) * 360.0f / kPi;
    if (angle > outer_) {
        return {};
    }
    float cone = 1.0f;
    // Between the two cones the light falls linearly: with inner 30 and outer 50, an angle of 40
    // gives (50 - 40) / (50 - 30), or 0.5. When inner_ is not below outer_ the edge is sharp and
    // the division is skipped.
    if (inner_ < outer_ && angle > inner_) {
        cone = (outer_ - angle) / (outer_ - inner_);
    }
    return Reaching(time, point, unit.Dot(normal), distance, cone, shadowCasters);
}
