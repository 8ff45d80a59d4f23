/*
 * Stores a triangle mesh, reads and writes it as a block, draws and lights it, and answers ray and
 * segment tests. Reading computes the face planes at once, but only flags the run boxes and vertex
 * normals as due. Lighting then makes the normals, and the nearest-hit search makes the boxes
 * through Runs, possibly from several threads. After vertices change, the planes must be computed
 * again before the boxes and normals that rest on them, and the bounds too, because the tests
 * reject by bounds first.
 */
#include "world/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/BoxCorners.h"
#include "core/Matrix4.h"
#include "core/Ray.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/WorldPrefs.h"
#include "stream/BlockReader.h"
#include "world/Light.h"
#include "world/LightList.h"
#include "world/RenderBuffer.h"
#include "world/ShadowMapGroup.h"
#include "world/ZelRoom.h"

namespace {

// Compared with squared distances, so a hit 10000 units or more from the start of a segment does
// not count.
constexpr float kNoHitDistance = 1e8f;
// Meshes with more triangles than this are lit with vertex normals.
constexpr int kVertexNormalThreshold = 100;
// Faces whose planes are computed together as a mesh is read (Triangle::ComputePlanes).
constexpr std::size_t kPlaneBatch = 4;
// Meshes at most this wide are drawn with fog (when the Fog preference is on).
constexpr float kFogWidth = 2500.0f;

}  // namespace

// The counts must not be negative: the cast would turn -1 into an enormous size.
TriMesh::TriMesh(int vertexCount, int textureVertexCount, int triangleCount)
    : vertices_(static_cast<std::size_t>(vertexCount)),
      textureVertices_(static_cast<std::size_t>(textureVertexCount)),
      triangles_(static_cast<std::size_t>(triangleCount)) {}

TriMesh::TriMesh(const TriMesh& other)
    : Drawable(other),
      vertices_(other.vertices_),
      textureVertices_(other.textureVertices_),
      triangles_(other.triangles_),
      vertexNormals_(other.vertexNormals_),
      planesComputed_(other.planesComputed_),
      vertexNormalsDue_(other.vertexNormalsDue_) {
    {
        // The source's boxes as they stand, or still due: never half made by another thread.
        const std::lock_guard<std::mutex> hold(other.runsLock_);
        runs_ = other.runs_;
        // Relaxed order is enough: the mutex orders this against MakeDueRuns, and no other thread
        // can see the new mesh yet.
        runsDue_.store(other.runsDue_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    if (planesComputed_) {
        Triangle::ComputePlanes(triangles_.data(), triangles_.size(), vertices_.data());
    }
    for (Triangle& triangle : triangles_) {
        triangle.shadowMap = nullptr;  // the maps stay with the source mesh
    }
}

TriMesh::TriMesh(BlockReader& reader, int version) {
    // The planes, run boxes and vertex normals come with the faces as they are read.
    ReadPayload(reader, version, true);
    // An empty mesh stays without planes here, just as in ComputePlanes.
    planesComputed_ = !triangles_.empty();
    LoadCounts& counts = reader.Counts();
    counts.meshVertices += GetVertexCount();
    counts.meshTriangles += GetTriangleCount();
}

// Defined where ImageTexture is complete, which the unique_ptrs in shadowMaps_ need in order to
// delete their maps.
TriMesh::~TriMesh() = default;

// Takes the three counts, then vertices, texture vertices and faces, in the order WritePayload
// puts them out. Whatever the mesh held before is replaced, including its bounds and derived data.
void TriMesh::ReadPayload(BlockReader& reader, int version, bool derive) {
    const int32_t vertexCount = reader.ReadInt32();
    const int32_t textureCount = reader.ReadInt32();
    const int32_t triangleCount = reader.ReadInt32();
    // All three counts are checked before any of them sizes an array. The numbers are bytes per
    // item: three floats for a vertex, two for a texture vertex, and 68 or 40 for a face with or
    // without lightmap data.
    reader.CheckCount(vertexCount, 12, "mesh vertex");
    reader.CheckCount(textureCount, 8, "mesh texture vertex");
    reader.CheckCount(triangleCount, version >= 2 ? 68 : 40, "mesh triangle");
    vertices_.resize(static_cast<std::size_t>(vertexCount));
    textureVertices_.resize(static_cast<std::size_t>(textureCount));
    // Grow only widens a box, so it has to start empty or the old extent would remain.
    bounds_ = BBox();
    reader.ReadVertex3s(vertices_.data(), vertices_.size());
    bounds_.Grow(vertices_.data(), vertices_.size());
    reader.ReadVertex2s(textureVertices_.data(), textureVertices_.size());
    // Each face is made where it is read, so that its memory is written in one pass; with
    // `derive`, what follows from the faces is made there too, while they are at hand.
    triangles_.clear();
    // With room for all faces up front, emplace_back never has to move those already read.
    triangles_.reserve(static_cast<std::size_t>(triangleCount));
    // The old boxes describe faces that are gone, and a due flag left set would let them be built
    // from half-read ones.
    DropRuns();
    vertexNormals_.clear();
    vertexNormalsDue_ = false;
    // The records whole in the data are taken at once; a short stream fails at the first record
    // that is cut, after those before it are checked, as if read one by one.
    const std::size_t recordBytes =
        version >= 2 ? Triangle::kLightmapRecordBytes : Triangle::kRecordBytes;
    // If 10 faces are promised but the bytes hold six and a half, this is 6: those six are checked
    // in the loop, and the Take after it fails on the seventh.
    const std::size_t whole = std::min(static_cast<std::size_t>(triangleCount),
                                       static_cast<std::size_t>(reader.Remaining()) / recordBytes);
    const unsigned char* records = reader.Take(whole * recordBytes);
    // Counts are not negative: an index outside [0, count) is one at or above it unsigned.
    const auto outside = [](int32_t index, int32_t count) {
        // As unsigned, -1 becomes 4294967295, which is above any int32 count, so one comparison
        // covers both ends.
        return static_cast<uint32_t>(index) >= static_cast<uint32_t>(count);
    };
    const auto highest = [](const int32_t(&indices)[3]) {
        return std::max({static_cast<uint32_t>(indices[0]), static_cast<uint32_t>(indices[1]),
                         static_cast<uint32_t>(indices[2])});
    };
    // Without texture vertices the faces' texture vertex indices go unchecked, so they must not be
    // used; the drawing methods pass null for the array and BuildShadowMapsFor returns early.
    const bool textured = textureCount > 0;
    for (std::size_t n = 0; n < whole; ++n) {
        const Triangle& triangle = triangles_.emplace_back(records + n * recordBytes, version >= 2);
        // One test of every index for the sound face; the first wrong one is named in order.
        const bool wrong =
            highest(triangle.vertex) >= static_cast<uint32_t>(vertexCount) ||
            (textured && highest(triangle.textureVertex) >= static_cast<uint32_t>(textureCount)) ||
            triangle.textureIndex < -1;
        // Looks for the culprit corner by corner, the vertex index before the texture vertex
        // index. If no corner is wrong, the texture index is what is left; -1 is allowed there and
        // means no texture.
        if (wrong) {
            for (int i = 0; i < 3; ++i) {
                if (outside(triangle.vertex[i], vertexCount)) {
                    reader.Fail("triangle vertex index " + std::to_string(triangle.vertex[i]) +
                                " out of range");
                }
                if (textured && outside(triangle.textureVertex[i], textureCount)) {
                    reader.Fail("triangle texture vertex index " +
                                std::to_string(triangle.textureVertex[i]) + " out of range");
                }
            }
            reader.Fail("triangle texture index " + std::to_string(triangle.textureIndex) +
                        " out of range");
        }
        // The planes of each batch of faces once they are checked, while they are at hand.
        if (derive && (n + 1) % kPlaneBatch == 0) {
            Triangle::ComputePlanes(triangles_.data() + (n + 1 - kPlaneBatch), kPlaneBatch,
                                    vertices_.data());
        }
    }
    if (derive) {
        // The faces left over from the batches: of 10, the loop did 8 and the last 2 are done
        // here.
        const std::size_t planned = triangles_.size() / kPlaneBatch * kPlaneBatch;
        Triangle::ComputePlanes(triangles_.data() + planned, triangles_.size() - planned,
                                vertices_.data());
    }
    if (whole < static_cast<std::size_t>(triangleCount)) {
        reader.Take(recordBytes);  // fails: the next record is cut
    }
    // A mesh of 100 faces gets no vertex normals this way, while one of 101 has them due.
    vertexNormalsDue_ = derive && triangleCount > kVertexNormalThreshold;
    // A single run saves nothing (as BuildRuns).
    runsDue_.store(derive && triangles_.size() > TriangleClusters::kRun, std::memory_order_release);
}

void TriMesh::WritePayload(std::ostream& out) const {
    blockio::WriteInt32(out, GetVertexCount());
    blockio::WriteInt32(out, static_cast<int32_t>(textureVertices_.size()));
    blockio::WriteInt32(out, GetTriangleCount());
    for (const Vertex3& v : vertices_) {
        blockio::WriteFloat(out, v.x);
        blockio::WriteFloat(out, v.y);
        blockio::WriteFloat(out, v.z);
    }
    for (const Vertex2& t : textureVertices_) {
        blockio::WriteFloat(out, t.x);
        blockio::WriteFloat(out, t.y);
    }
    for (const Triangle& triangle : triangles_) {
        triangle.Write(out);
    }
}

void TriMesh::Write(std::ostream& out) const {
    // The header says version 2 even for a mesh that was read as version 1.
    blockio::WriteHeader(out, GetType(), 2);
    WritePayload(out);
}

void TriMesh::PrintMesh(std::ostream& out) const {
    out << "TriMesh: \n verts: \n";
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        out << " " << i << ": " << vertices_[i] << "\n";
    }
    out << " texture verts: \n";
    for (std::size_t i = 0; i < textureVertices_.size(); ++i) {
        out << " " << i << ": (" << textureVertices_[i].x << "," << textureVertices_[i].y << ")\n";
    }
    out << " triangles:\n";
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        const Triangle& t = triangles_[i];
        out << " " << i << ": " << t.vertex[0] << " " << t.vertex[1] << " " << t.vertex[2] << ".\n";
    }
    out << "\n";
}

void TriMesh::Print(std::ostream& out) const {
    PrintMesh(out);
}

// The planes come first, as the boxes are built over faces that have them. ComputePlanes also
// drops the old boxes, which matters for a mesh now too small for runs, where BuildRuns does
// nothing.
void TriMesh::ComputeNormals() {
    ComputePlanes();
    BuildRuns();
}

void TriMesh::BuildRuns() {
    // A single run saves nothing.
    if (triangles_.size() > TriangleClusters::kRun) {
        runs_.Build(triangles_, vertices_);
    }
}

// Several threads may test the mesh at once, and the first to take the lock builds the boxes for
// all. DropRuns takes no lock, so the mesh must not be changed while another thread is testing it.
void TriMesh::MakeDueRuns() const {
    const std::lock_guard<std::mutex> hold(runsLock_);
    if (!runsDue_.load(std::memory_order_relaxed))
        return;  // made by another thread meanwhile
    runs_.Build(triangles_, vertices_);
    // Released only after Build, so a thread whose acquiring load in Runs sees false also sees the
    // finished boxes.
    runsDue_.store(false, std::memory_order_release);
}

void TriMesh::ComputePlanes() {
    // Boxes made for earlier vertex positions could hide a hit. Without them the searches walk
    // every face, which is slower but gives the same answer.
    DropRuns();
    Triangle::ComputePlanes(triangles_.data(), triangles_.size(), vertices_.data());
    if (!triangles_.empty()) {
        planesComputed_ = true;
    }
}

// Sums the normals of the faces around each vertex and scales the sum to unit length: faces facing
// (1,0,0) and (0,1,0) give their shared vertex about (0.71,0.71,0). Planes already computed are
// used as they stand, so after moving vertices call ComputeNormals first.
void TriMesh::ComputeVertexNormals() {
    // Cleared ahead of the early return, so an empty mesh is not asked again.
    vertexNormalsDue_ = false;
    if (!planesComputed_) {
        ComputeNormals();
    }
    if (triangles_.empty()) {
        return;
    }
    vertexNormals_.assign(vertices_.size(), Vertex3());
    for (const Triangle& triangle : triangles_) {
        for (int32_t v : triangle.vertex) {
            vertexNormals_[static_cast<std::size_t>(v)] += triangle.normal;
        }
    }
    for (Vertex3& n : vertexNormals_) {
        n.NormalizeSelf();
    }
}

// Takes in every vertex, even one that no face uses. Call it after moving vertices, or lighting,
// culling and hit tests go by the old box.
void TriMesh::RecomputeBounds() {
    bounds_ = BBox();
    bounds_.Grow(vertices_.data(), vertices_.size());
}

void TriMesh::SetBaseColour(const Vertex3& colour) {
    for (Triangle& triangle : triangles_) {
        triangle.SetBaseColour(colour);
    }
}

void TriMesh::ApplyLight(int time, const Light& light) {
    if (!light.GetBounds()->Overlaps(bounds_)) {
        return;
    }
    // Placed after the overlap test, so a mesh no light reaches never pays for its normals, and
    // before the pointer below is taken, because this call fills the vector.
    MakeDueVertexNormals();
    // Null stands for a mesh without vertex normals.
    const Vertex3* normals = vertexNormals_.empty() ? nullptr : vertexNormals_.data();
    for (Triangle& triangle : triangles_) {
        triangle.AddLight(time, light, vertices_.data(), normals);
    }
}

void TriMesh::Draw(Renderer& renderer) {
    const Preferences& prefs = PrefsOf(renderer);
    if (prefs.Flag(kPrefFog)) {
        // Only the extent along x counts: a mesh 2500 wide is fogged, one of 2501 is not. The
        // renderer is called only when its state has to change.
        const bool fog = bounds_.max.x - bounds_.min.x <= kFogWidth;
        if (renderer.IsFogOn() != fog) {
            renderer.SetFog(fog);
        }
    }
    // Meshes at or below the cutoff skip the box test and are drawn directly. A result of -1 is
    // taken to mean that nothing of the box is in view.
    if (prefs.Flag(kPrefBBoxCull) && GetVertexCount() > prefs.Int(kPrefBBoxCutoff)) {
        if (BoxCorners(bounds_, renderer.GetTransform()).ClipTest() == -1) {
            return;
        }
    }
    if (prefs.Flag(kPrefSoftwareXForm)) {
        // The scratch buffer is not this mesh's own, so it is filled and drawn in one go and
        // nothing in it is relied on later.
        RenderBuffer& buffer = RenderBuffer::MeshScratch();
        buffer.Fill(*this, renderer.GetTransform());
        buffer.DrawTextured(renderer);
        return;
    }
    const bool lightmaps = prefs.Flag(kPrefLightmaps);
    const Vertex2* texture = textureVertices_.empty() ? nullptr : textureVertices_.data();
    for (const Triangle& triangle : triangles_) {
        triangle.Draw(renderer, lightmaps, vertices_.data(), texture);
    }
}

void TriMesh::DrawFlat(Renderer& renderer) {
    if (PrefsOf(renderer).Flag(kPrefSoftwareXForm)) {
        RenderBuffer& buffer = RenderBuffer::MeshScratch();
        buffer.Fill(*this, renderer.GetTransform());
        buffer.DrawDepthOnly(renderer);
        return;
    }
    for (const Triangle& triangle : triangles_) {
        triangle.DrawDepthOnly(renderer, vertices_.data());
    }
}

void TriMesh::DrawShadowMapPass(Renderer& renderer) {
    const Vertex2* texture = textureVertices_.empty() ? nullptr : textureVertices_.data();
    for (const Triangle& triangle : triangles_) {
        triangle.DrawShadowMapPass(renderer, vertices_.data(), texture);
    }
}

void TriMesh::DrawLightmapPass(Renderer& renderer) {
    for (const Triangle& triangle : triangles_) {
        triangle.DrawLightmapPass(renderer, vertices_.data());
    }
}

void TriMesh::BuildShadowMaps(int time, ZelRoom& room, Renderer& renderer) {
    if (room.GetLightList() == nullptr || room.GetTextureList() == nullptr) {
        return;
    }
    // With the Shadows preference off the maps are still built from the lights, only without
    // casters.
    const Drawable* casters = PrefsOf(renderer).Flag(kPrefShadows) ? room.GetObjectList() : nullptr;
    BuildShadowMapsFor(time, *room.GetTextureList(), *room.GetLightList(), casters, renderer);
}

// Works in passes over the faces, because a map can be laid out only once its group's box is
// complete, and faces can be drawn only into a map that exists. The finished maps then move from
// the temporary groups into the mesh, which owns them from then on.
void TriMesh::BuildShadowMapsFor(int time, const TextureList& textures, const LightList& lights,
                                 const Drawable* shadowCasters, Renderer& renderer) {
    if (textureVertices_.empty()) {
        return;
    }
    // The nodes of a std::map stay in place as others are added, so a group's address holds for
    // the whole call.
    std::map<int, ShadowMapGroup> groups;
    for (const Triangle& triangle : triangles_) {
        if (triangle.textureIndex < 0) {
            continue;
        }
        ShadowMapGroup& group = groups[triangle.textureIndex];
        for (int32_t t : triangle.textureVertex) {
            // Corners at (0,0), (1,0) and (0,2) widen the group's box to 0 to 1 by 0 to 2; later
            // faces with the same texture can widen it further.
            group.textureBox += textureVertices_[static_cast<std::size_t>(t)];
        }
    }
    for (auto& [index, group] : groups) {
        group.MakeMap(index, textures, lights, shadowCasters);
    }
    for (Triangle& triangle : triangles_) {
        // Skips the same faces as the first pass; otherwise the lookup below would create a group
        // for -1 that has no map.
        if (triangle.textureIndex < 0) {
            continue;
        }
        triangle.RasterizeShadowMap(time, vertices_.data(), textureVertices_.data(),
                                    &groups[triangle.textureIndex]);
    }
    // Frees the maps of an earlier build.
    shadowMaps_.clear();
    for (auto& [index, group] : groups) {
        if (group.map != nullptr) {
            // Uploading waits until all faces are rasterized, so that the renderer receives
            // finished pixels.
            group.Upload(renderer);
            // Moving the unique_ptr leaves the map at its address, so pointers to it stay good
            // after the groups are gone.
            shadowMaps_.push_back(std::move(group.map));
        }
    }
}

// Answers only whether something is hit, so it stops at the first face found.
bool TriMesh::RayHit(int, const Ray& ray) const {
    if (!bounds_.IntersectsRay(ray)) {
        return false;
    }
    for (const Triangle& triangle : triangles_) {
        Vertex3 point;
        if (triangle.IntersectRay(vertices_.data(), ray, &point)) {
            return true;
        }
    }
    return false;
}

// Reports the first face hit in index order, which need not be the one closest to the start;
// NearestSegmentHit finds that one. The hit and triangleIndex arguments may be null, and keep
// their values when nothing is hit.
bool TriMesh::SegmentHit(int, const Vertex3& start, const Vertex3& end, Vertex3* point,
                         const Drawable** hit, int* triangleIndex) const {
    if (!bounds_.ClipSegment(start, end, nullptr, nullptr)) {
        return false;
    }
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        if (triangles_[i].IntersectSegment(vertices_.data(), start, end, point)) {
            if (hit != nullptr)
                *hit = this;
            if (triangleIndex != nullptr)
                *triangleIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Tries each face that may be hit and keeps the closest hit to the start. All three outputs may be
// null and are written only when a closer hit turns up, so a false result leaves them untouched.
bool TriMesh::NearestSegmentHit(int, const Vertex3& start, const Vertex3& end, Vertex3* point,
                                const Drawable** hit, int* triangleIndex) const {
    // Rejecting by bounds before asking for Runs means a segment that misses the mesh never causes
    // due boxes to be built.
    if (triangles_.empty() || !bounds_.ClipSegment(start, end, nullptr, nullptr)) {
        return false;
    }
    float best = kNoHitDistance;
    const auto test = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            Vertex3 local;
            if (!triangles_[i].IntersectSegment(vertices_.data(), start, end, &local)) {
                continue;
            }
            const float distance = (local - start).LengthSquared();
            // Strictly less, so of two faces hit at the same distance the one with the lower index
            // is kept.
            if (distance < best) {
                best = distance;
                if (point != nullptr)
                    *point = local;
                if (hit != nullptr)
                    *hit = this;
                if (triangleIndex != nullptr)
                    *triangleIndex = static_cast<int>(i);
            }
        }
    };
    const TriangleClusters& runs = Runs();
    // Small meshes, and those whose boxes were dropped, have no runs and are walked whole.
    if (runs.Empty()) {
        test(0, triangles_.size());
    } else {
        // Runs in index order: the nearest hit and its ties resolve as in one walk.
        for (std::size_t run = 0; run < runs.RunCount(); ++run) {
            if (runs.RayMayHit(run, triangles_, start, end)) {
                const std::size_t first = run * TriangleClusters::kRun;
                // The last run may be short, hence the limit at the number of faces.
                test(first, std::min(triangles_.size(), first + TriangleClusters::kRun));
            }
        }
    }
    return best < kNoHitDistance;
}

// Should follow TextureList::Load, since until then the list gives null for every index.
void TriMesh::ResolveTextures(const TextureList& textures) {
    for (Triangle& triangle : triangles_) {
        triangle.ResolveTexture(textures);
    }
}

void TriMesh::ResolveLightmaps(const LightmapList& lightmaps) {
    for (Triangle& triangle : triangles_) {
        triangle.ResolveLightmap(lightmaps);
    }
}

// Only lets go of the pointers; no lightmap is freed here.
void TriMesh::ClearLightmaps() {
    for (Triangle& triangle : triangles_) {
        triangle.lightmap = nullptr;
    }
}

// Appends this mesh's faces to a list shared by several meshes. The out array needs room for
// GetTriangleCount() entries, whose triangle pointers lead into this mesh and hold only while its
// faces stay in place. The counter goes up by one per mesh, not per face.
int TriMesh::ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const {
    counter += 1;
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        out[i].triangle = &triangles_[i];
        for (int k = 0; k < 3; ++k) {
            // After a mesh of 8 vertices the base is 8, so a face 0 1 2 of the next mesh becomes 8
            // 9 10.
            out[i].vertex[k] = triangles_[i].vertex[k] + vertexBase;
        }
        out[i].spare = -1;
    }
    // Moved on only after the loop, which still needs this mesh's own base.
    vertexBase += GetVertexCount();
    return GetTriangleCount();
}

// The out array needs room for GetVertexCount() entries. Meshes must be exported in the same order
// as for ExportTriangles, or the shifted indices will not match.
int TriMesh::ExportVertices(Vertex3* out) const {
    std::copy(vertices_.begin(), vertices_.end(), out);
    return GetVertexCount();
}
