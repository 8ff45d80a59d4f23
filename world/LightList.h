#pragma once
// The lights of a room in file order (block type 24); the list owns its lights.
#include <memory>
#include <vector>

#include "world/Light.h"

class LightList : public Light {
public:
    LightList() = default;
    // Reads lights until the end marker; a block that is not a light is rejected.
    explicit LightList(BlockReader& reader);
    LightList(const LightList&) = delete;
    LightList& operator=(const LightList&) = delete;
    ~LightList() override;

    // Appends a light (taking ownership) and grows the bounds by its bounds.
    void Append(std::unique_ptr<Light> light);
    int Size() const { return static_cast<int>(lights_.size()); }
    const std::vector<Light*>& Lights() const { return lights_; }

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockLightList; }
    void Prepare(Renderer& renderer) const override;
    void Illuminate(int time, Drawable& drawable) const override;
    Vertex3 GetContribution(int time, const Vertex3& point, const Vertex3& normal,
                            const Drawable* shadowCasters) const override;
    int ExportParameters(LightParameters* out) const override;

private:
    std::vector<Light*> lights_;
};
