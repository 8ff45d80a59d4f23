#pragma once
// Lights of a room (block types 5 to 8) and what each gives a point of a surface.
//
// Rooms are lit once when their level loads. Shadow tests take the drawable that casts the
// shadows as an argument, so that two rooms can be lit at once on different threads.
#include <ostream>

#include "core/Vertex3.h"
#include "render/Attenuation.h"
#include "stream/BlockObject.h"

class BlockReader;
class Drawable;
class Renderer;

// One light as the renderer's light set-up sees it.
struct LightParameters {
    float kind = 0.0f;  // 0 ambient, 1 directional, 2 omni or spot
    float colour[3] = {0, 0, 0};
    float vector[3] = {0, 0, 0};  // position (omni, spot) or direction (directional)
};

class Light : public BlockObject {
public:
    int GetCategory() const override { return kCategoryLight; }

    virtual void Prepare(Renderer& /*renderer*/) const {}
    // Lights the drawable when their bounds overlap.
    virtual void Illuminate(int time, Drawable& drawable) const;
    // The light reaching `point` on a surface with `normal`; with `shadowCasters` set, a
    // point that the casters hide from an omni or spot light gets nothing from it.
    virtual Vertex3 GetContribution(int /*time*/, const Vertex3& /*point*/,
                                    const Vertex3& /*normal*/,
                                    const Drawable* /*shadowCasters*/) const {
        return {};
    }
    // Fills as many records as the light needs (when `out` is not null); returns that count.
    virtual int ExportParameters(LightParameters* /*out*/) const { return 0; }
};

class AmbientLight : public Light {
public:
    explicit AmbientLight(const Vertex3& colour);
    explicit AmbientLight(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockAmbientLight; }
    void Prepare(Renderer& renderer) const override;
    Vertex3 GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                            const Drawable* shadowCasters) const override;
    int ExportParameters(LightParameters* out) const override;

    const Vertex3& Colour() const { return colour_; }

protected:
    AmbientLight() = default;
    Vertex3 colour_;
};

class OmniLight : public AmbientLight {
public:
    OmniLight(const Vertex3& colour, const Attenuation& range, const Vertex3& position);
    explicit OmniLight(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockOmniLight; }
    void Prepare(Renderer& renderer) const override;
    Vertex3 GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                            const Drawable* shadowCasters) const override;
    int ExportParameters(LightParameters* out) const override;

protected:
    OmniLight() = default;
    void ReadOmniFields(BlockReader& reader);
    void WriteOmniFields(std::ostream& out) const;
    void SetRangeBounds();
    // d faded linearly from near to far, for a light with a reach.
    float Fade(float d, float distance) const;
    // True when the casters hide the point from the light.
    bool Shadowed(int time, const Vertex3& point, const Drawable* shadowCasters) const;
    // The colour reaching a surface point that faces the light by `facing` (the cosine between
    // its normal and the way to the light), faded with distance and scaled by `scale`; none
    // when the surface faces away or the casters hide the point.
    Vertex3 Reaching(int time, const Vertex3& point, float facing, float distance, float scale,
                     const Drawable* shadowCasters) const;

    Attenuation range_;
    Vertex3 position_;
};

class DirLight : public AmbientLight {
public:
    DirLight(const Vertex3& colour, const Vertex3& direction);
    explicit DirLight(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockDirLight; }
    void Prepare(Renderer& renderer) const override;
    Vertex3 GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                            const Drawable* shadowCasters) const override;
    int ExportParameters(LightParameters* out) const override;

private:
    Vertex3 direction_;
};

class SpotLight : public OmniLight {
public:
    // `direction` points from the lit surface towards the light; angles are full cone angles
    // in degrees.
    SpotLight(const Vertex3& colour, const Attenuation& range, const Vertex3& position,
              const Vertex3& direction, float inner, float outer);
    explicit SpotLight(BlockReader& reader);

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockSpotLight; }
    void Prepare(Renderer& renderer) const override;
    Vertex3 GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                            const Drawable* shadowCasters) const override;

private:
    Vertex3 direction_;
    float inner_ = 0.0f;
    float outer_ = 0.0f;
};
