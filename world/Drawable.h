#pragma once
// Base of everything that can be drawn, lit and hit-tested.
//
// A matrix handed to a transformed draw or hit test maps world coordinates into the
// drawable's own coordinates.
#include "stream/BlockObject.h"

class Renderer;
class Light;
class TextureList;
class LightmapList;
class ZelRoom;
class Ray;
class Matrix;
class Vertex3;
struct CollisionHit;

// One exported triangle: the triangle, its three vertex indices offset by the base, and -1.
struct ExportedTriangle {
    const void* triangle;
    int32_t vertex[3];
    int32_t spare;
};

class Drawable : public BlockObject {
public:
    int GetCategory() const override { return kCategoryDrawable; }

    virtual void SetBaseColour(const Vertex3& /*colour*/) {}
    virtual void ApplyLight(int /*time*/, const Light& /*light*/) {}
    virtual void Draw(Renderer& /*renderer*/) {}
    virtual void DrawTransformed(Renderer& renderer, const Matrix& m);
    virtual void DrawShadowMapPass(Renderer& /*renderer*/) {}
    virtual void BuildShadowMaps(int /*time*/, ZelRoom& /*room*/, Renderer& /*renderer*/) {}
    virtual bool RayHit(int /*time*/, const Ray& /*ray*/) const { return false; }
    // Outputs, each only when not null: hit point in own coordinates, leaf drawable hit, its
    // triangle index. Without an out point only hits strictly inside the segment count.
    virtual bool SegmentHit(int /*time*/, const Vertex3& /*start*/, const Vertex3& /*end*/,
                            Vertex3* /*point*/, const Drawable** /*hit*/, int* /*triangle*/) const {
        return false;
    }
    // The earliest contact of the box moving by `move`. Faces whose normal z exceeds
    // `floorCosine` are floors, met by the box itself; against the others its bottom is raised
    // by the step height.
    virtual bool SweptBoxHit(int /*time*/, const BBox& /*box*/, const Vertex3& /*move*/,
                             float /*floorCosine*/, CollisionHit& /*hit*/) const {
        return false;
    }
    // The nearest hit along the segment; the out point must not be null.
    virtual bool NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end,
                                   Vertex3* point, const Drawable** hit, int* triangle) const {
        return SegmentHit(time, start, end, point, hit, triangle);
    }
    // The caller sets the hit distance (1e8 for none yet); the earliest hit wins.
    virtual bool SweptBoxHitTransformed(int time, const BBox& box, const Vertex3& move,
                                        float floorCosine, CollisionHit& hit,
                                        const Matrix& m) const;
    virtual bool SegmentHitTransformed(int time, const Vertex3& start, const Vertex3& end,
                                       const Matrix& m, Vertex3* point, const Drawable** hit,
                                       int* triangle) const;
    virtual void ResolveTextures(const TextureList& textures) = 0;
    virtual int GetElementCount() const { return 1; }
    virtual Drawable* GetElement(int /*n*/) { return this; }
    virtual void ResolveLightmaps(const LightmapList& lightmaps) = 0;
    virtual void DrawLightmapPass(Renderer& /*renderer*/) {}
    virtual int GetTriangleCount() const { return 0; }
    virtual int GetVertexCount() const { return 0; }
    // Writes one record per triangle at `out`; returns the number written.
    virtual int ExportTriangles(int& /*vertexBase*/, ExportedTriangle* /*out*/,
                                int& /*counter*/) const {
        return 0;
    }
    // Copies the vertices to `out`; returns their number.
    virtual int ExportVertices(Vertex3* /*out*/) const { return 0; }
    virtual void ClearLightmaps() = 0;
};
