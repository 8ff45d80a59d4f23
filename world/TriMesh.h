#pragma once
// Triangle mesh (block type 3): vertices, texture coordinates and triangles.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Vertex2.h"
#include "core/Vertex3.h"
#include "world/Drawable.h"
#include "world/Triangle.h"
#include "world/TriangleClusters.h"

class BlockReader;
class ImageTexture;
class LightList;

class TriMesh : public Drawable {
public:
    // Zeroed vertices and texture vertices, default triangles, empty bounds, no planes.
    TriMesh(int vertexCount, int textureVertexCount, int triangleCount);
    TriMesh(const TriMesh& other);
    TriMesh& operator=(const TriMesh&) = delete;
    // Reads a mesh of stream version 1 or 2; counts and indices are checked.
    TriMesh(BlockReader& reader, int version);
    ~TriMesh() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockTriMesh; }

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
    // The earliest contact of the box moving by `move` with one triangle; false when none.
    bool SweptBoxTriangle(const BBox& box, const Vertex3& move, float floorCosine, int triangle,
                          CollisionHit& rec) const;
    bool NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                           const Drawable** hit, int* triangle) const override;
    void ResolveTextures(const TextureList& textures) override;
    void ResolveLightmaps(const LightmapList& lightmaps) override;
    void DrawLightmapPass(Renderer& renderer) override;
    int GetTriangleCount() const override { return static_cast<int>(triangles_.size()); }
    int GetVertexCount() const override { return static_cast<int>(vertices_.size()); }
    int ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const override;
    int ExportVertices(Vertex3* out) const override;
    void ClearLightmaps() override;

    // The depth-only pass of portal openings and door meshes.
    void DrawFlat(Renderer& renderer);

    // The planes of the triangles, and the run boxes that let segment and swept-box tests pass
    // over runs of triangles they cannot touch. Call after any change of vertices or triangles
    // (changing them through the accessors below drops the run boxes until then).
    void ComputeNormals();
    void ComputeVertexNormals();
    void RecomputeBounds();

    // Shadow maps of the mesh's triangles, one map per texture index; `textures` gives the
    // sizes, `lights` and `shadowCasters` (or null) what the maps hold. The maps are uploaded
    // through the renderer, so this runs on the game thread.
    void BuildShadowMapsFor(int time, const TextureList& textures, const LightList& lights,
                            const Drawable* shadowCasters, Renderer& renderer);

    std::vector<Vertex3>& Vertices() {
        MakeDueVertexNormals();
        DropRuns();
        return vertices_;
    }
    const std::vector<Vertex3>& Vertices() const { return vertices_; }
    std::vector<Vertex2>& TextureVertices() { return textureVertices_; }
    const std::vector<Vertex2>& TextureVertices() const { return textureVertices_; }
    std::vector<Triangle>& Triangles() {
        MakeDueVertexNormals();
        DropRuns();
        return triangles_;
    }
    const std::vector<Triangle>& Triangles() const { return triangles_; }
    // Those of a mesh read from a stream are made at their first use, from the faces as read.
    const std::vector<Vertex3>& VertexNormals() {
        MakeDueVertexNormals();
        return vertexNormals_;
    }
    bool PlanesComputed() const { return planesComputed_; }
    // Runs of triangles with boxes; none until ComputeNormals, and none for a small mesh.
    std::size_t RunCount() const { return Runs().RunCount(); }
    // Whether run `run` (triangles kRun * run on) may hold a triangle with a corner inside, or
    // crossing, the box; always true for a mesh without runs.
    bool RunMayTouch(std::size_t run, const BBox& box) const {
        const TriangleClusters& runs = Runs();
        return runs.Empty() || runs.BoxMayTouch(run, box);
    }
    bool HasVertexNormals() const { return vertexNormalsDue_ || !vertexNormals_.empty(); }

protected:
    // The planes alone, for a mesh posed anew for each test: no run boxes.
    void ComputePlanes();
    // Reads the payload after the block header (also used by DoorMesh); with `derive` each
    // face's plane is computed as it is read, the run boxes are made at the first test that
    // asks for them (from any thread), and a mesh of more than 100 faces has its vertex normals
    // made at their first use (lighting) or before its vertices or faces are handed out for
    // change.
    void ReadPayload(BlockReader& reader, int version, bool derive = false);
    void WritePayload(std::ostream& out) const;
    void PrintMesh(std::ostream& out) const;

private:
    // The run boxes over the faces, whose planes are computed.
    void BuildRuns();
    // The run boxes, made first when they are due; safe from several threads at once.
    const TriangleClusters& Runs() const {
        if (runsDue_.load(std::memory_order_acquire))
            MakeDueRuns();
        return runs_;
    }
    void MakeDueRuns() const;
    void DropRuns() {
        runsDue_.store(false, std::memory_order_relaxed);
        runs_.Clear();
    }
    void MakeDueVertexNormals() {
        if (vertexNormalsDue_)
            ComputeVertexNormals();
    }

    std::vector<Vertex3> vertices_;
    std::vector<Vertex2> textureVertices_;
    std::vector<Triangle> triangles_;
    std::vector<Vertex3> vertexNormals_;
    std::vector<std::unique_ptr<ImageTexture>> shadowMaps_;
    mutable TriangleClusters runs_;
    mutable std::atomic<bool> runsDue_{false};  // the faces were read; their boxes not made
    mutable std::mutex runsLock_;               // held while due boxes are made
    bool planesComputed_ = false;
    bool vertexNormalsDue_ = false;  // read with them, and not made yet
};
