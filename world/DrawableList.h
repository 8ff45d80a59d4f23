/*
 * Declares a drawable made of other drawables, so that callers can handle a whole group, nested
 * lists included, through the one Drawable interface. Children enter through Append or the reading
 * constructor and stay until the list is destroyed. Their order matters outside the class too: the
 * floor file names meshes by their index in Children().
 */
#pragma once
// An ordered list of child drawables (block type 22); the list owns its children.
#include <memory>
#include <vector>

#include "world/Drawable.h"

class BlockReader;

class DrawableList : public Drawable {
public:
    DrawableList() = default;
    // Reads children until the end marker; a child that is not a drawable is rejected.
    explicit DrawableList(BlockReader& reader);
    // A copy would hold the same plain pointers, and both destructors would delete them.
    DrawableList(const DrawableList&) = delete;
    DrawableList& operator=(const DrawableList&) = delete;
    ~DrawableList() override;

    // Appends a child (taking ownership) and grows the bounds by its bounds.
    void Append(std::unique_ptr<Drawable> child);
    int Size() const { return static_cast<int>(children_.size()); }
    // The index is not checked: i must be from 0 to Size() - 1. The list still owns the child, so
    // the pointer must not be deleted or outlive the list.
    Drawable* Child(int i) const { return children_[static_cast<std::size_t>(i)]; }
    // The list's own vector, not a copy; an Append may move its storage and so end any iterators
    // into it.
    const std::vector<Drawable*>& Children() const { return children_; }

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockDrawableList; }

    void SetBaseColour(const Vertex3& colour) override;
    void ApplyLight(int time, const Light& light) override;
    void Draw(Renderer& renderer) override;
    void DrawShadowMapPass(Renderer& renderer) override;
    void BuildShadowMaps(int time, ZelRoom& room, Renderer& renderer) override;
    bool RayHit(int time, const Ray& ray) const override;
    bool SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                    const Drawable** hit, int* triangle) const override;
    bool SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                     CollisionHit& hit) const override;
    bool NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                           const Drawable** hit, int* triangle) const override;
    void ResolveTextures(const TextureList& textures) override;
    int GetElementCount() const override;
    Drawable* GetElement(int n) override;
    void ResolveLightmaps(const LightmapList& lightmaps) override;
    void DrawLightmapPass(Renderer& renderer) override;
    int GetTriangleCount() const override;
    int GetVertexCount() const override;
    int ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const override;
    int ExportVertices(Vertex3* out) const override;
    void ClearLightmaps() override;

private:
    // Owning pointers, in the order of Append.
    std::vector<Drawable*> children_;
};
