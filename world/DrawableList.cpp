/*
 * Makes a group of drawables behave as one: drawing, lighting, texture, lightmap, counting and
 * export calls go to the children in list order. Append brings a child in and widens bounds_,
 * which ApplyLight and the hit queries test first, so that a miss costs no walk over the children.
 * Those early exits are right only while bounds_ covers the children. The hit queries differ in
 * when they stop: RayHit and SegmentHit end at the first child that reports a hit, while
 * NearestSegmentHit and SweptBoxHit ask them all and keep the closest.
 */
#include "world/DrawableList.h"

#include "core/Ray.h"
#include "stream/BlockReader.h"
#include "world/CollisionHit.h"
#include "world/Light.h"

namespace {
// NearestSegmentHit compares squared lengths with this, so its hits lie less than 10000 units from
// the start (10000 x 10000 = 1e8). SweptBoxHit compares the distance a child reports as it is.
constexpr float kNoHitDistance = 1e8f;
}

// Delegating, so that the destructor frees the children read so far when reading fails.
DrawableList::DrawableList(BlockReader& reader) : DrawableList() {
    // A null result ends the loop; the children keep the order of the stream.
    while (Drawable* child = reader.ReadObjectAs<Drawable>(
               "a drawable list holds a block that is not drawable")) {
        Append(std::unique_ptr<Drawable>(child));
    }
}

DrawableList::~DrawableList() {
    // children_ holds plain pointers, so the children must be deleted by hand.
    for (Drawable* child : children_) {
        delete child;
    }
}

void DrawableList::Append(std::unique_ptr<Drawable> child) {
    // push_back can throw while the vector grows, so the unique_ptr keeps the child until it is
    // stored.
    children_.push_back(child.get());
    // The bounds are taken as they are now, so a child must have its final extent when it is
    // appended. It must not be null either.
    bounds_ |= *child->GetBounds();
    child.release();  // the list owns it now
}

void DrawableList::Print(std::ostream& out) const {
    out << "Drawable List:\n";
    for (const Drawable* child : children_) {
        child->Print(out);
    }
}

void DrawableList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockDrawableList, 1);
    for (const Drawable* child : children_) {
        child->Write(out);
    }
    // The reading constructor takes children until this marker; without it, it would run on into
    // whatever block follows.
    blockio::WriteEndMarker(out);
}

void DrawableList::SetBaseColour(const Vertex3& colour) {
    for (Drawable* child : children_) {
        child->SetBaseColour(colour);
    }
}

void DrawableList::ApplyLight(int time, const Light& light) {
    if (!light.GetBounds()->Overlaps(bounds_)) {
        return;
    }
    for (Drawable* child : children_) {
        child->ApplyLight(time, light);
    }
}

void DrawableList::Draw(Renderer& renderer) {
    for (Drawable* child : children_) {
        child->Draw(renderer);
    }
}

void DrawableList::DrawShadowMapPass(Renderer& renderer) {
    for (Drawable* child : children_) {
        child->DrawShadowMapPass(renderer);
    }
}

void DrawableList::BuildShadowMaps(int time, ZelRoom& room, Renderer& renderer) {
    for (Drawable* child : children_) {
        child->BuildShadowMaps(time, room, renderer);
    }
}

bool DrawableList::RayHit(int time, const Ray& ray) const {
    if (!bounds_.IntersectsRay(ray)) {
        return false;
    }
    for (const Drawable* child : children_) {
        if (child->RayHit(time, ray)) {
            return true;
        }
    }
    return false;
}

// Gives the first hit in list order, which need not be the one nearest to start; NearestSegmentHit
// is for that.
bool DrawableList::SegmentHit(int time, const Vertex3& start, const Vertex3& end, Vertex3* point,
                              const Drawable** hit, int* triangle) const {
    // Only the yes or no is wanted, so the clipped ends are not asked for. The children get the
    // whole segment.
    if (!bounds_.ClipSegment(start, end, nullptr, nullptr)) {
        return false;
    }
    for (const Drawable* child : children_) {
        if (child->SegmentHit(time, start, end, point, hit, triangle)) {
            return true;
        }
    }
    return false;
}

bool DrawableList::NearestSegmentHit(int time, const Vertex3& start, const Vertex3& end,
                                     Vertex3* point, const Drawable** hit, int* triangle) const {
    if (!bounds_.ClipSegment(start, end, nullptr, nullptr)) {
        return false;
    }
    float best = kNoHitDistance;
    for (const Drawable* child : children_) {
        // Each child answers into locals, so a farther hit cannot overwrite a nearer one and the
        // caller's outputs, each of which may be null, stay untouched on a miss.
        Vertex3 childPoint;
        const Drawable* childHit = nullptr;
        int childTriangle = -1;
        if (!child->NearestSegmentHit(time, start, end, &childPoint, &childHit, &childTriangle)) {
            continue;
        }
        const float distance = (childPoint - start).LengthSquared();
        // Strictly less, so the earlier child wins a tie: squared distances 9, 4, 4 give the
        // second child.
        if (distance < best) {
            best = distance;
            if (point != nullptr)
                *point = childPoint;
            if (hit != nullptr)
                *hit = childHit;
            if (triangle != nullptr)
                *triangle = childTriangle;
        }
    }
    return best < kNoHitDistance;
}

bool DrawableList::SweptBoxHit(int time, const BBox& box, const Vertex3& move, float floorCosine,
                               CollisionHit& hit) const {
    hit.distance = kNoHitDistance;
    // The box around the start and end positions: x from 0 to 1 moved by 3 gives 0 to 4. It is
    // only a quick test; the children get the original box and move.
    BBox swept = box;
    swept += box.min + move;
    swept += box.max + move;
    if (swept.Overlaps(bounds_)) {
        for (const Drawable* child : children_) {
            CollisionHit local;
            local.distance = kNoHitDistance;
            if (child->SweptBoxHit(time, box, move, floorCosine, local) &&
                local.distance < hit.distance) {
                hit = local;
            }
        }
    }
    return hit.distance < kNoHitDistance;
}

void DrawableList::ResolveTextures(const TextureList& textures) {
    for (Drawable* child : children_) {
        child->ResolveTextures(textures);
    }
}

int DrawableList::GetElementCount() const {
    int count = 0;
    for (const Drawable* child : children_) {
        count += child->GetElementCount();
    }
    return count;
}

// Numbers the elements through nested groups: a child with a count below 2 is itself the element,
// a larger one is asked with n counted from its own start. With counts 1, 3, 1, n = 2 becomes
// element 1 of the second child, and n = 4 goes to 3, then 0, and gives the third child. Past the
// end the result is null.
Drawable* DrawableList::GetElement(int n) {
    for (Drawable* child : children_) {
        const int count = child->GetElementCount();
        if (count < 2) {
            if (n <= 0) {
                return child;
            }
            n -= 1;
        } else {
            if (n < count) {
                return child->GetElement(n);
            }
            n -= count;
        }
    }
    return nullptr;
}

void DrawableList::ResolveLightmaps(const LightmapList& lightmaps) {
    for (Drawable* child : children_) {
        child->ResolveLightmaps(lightmaps);
    }
}

void DrawableList::DrawLightmapPass(Renderer& renderer) {
    for (Drawable* child : children_) {
        child->DrawLightmapPass(renderer);
    }
}

int DrawableList::GetTriangleCount() const {
    int count = 0;
    for (const Drawable* child : children_) {
        count += child->GetTriangleCount();
    }
    return count;
}

int DrawableList::GetVertexCount() const {
    int count = 0;
    for (const Drawable* child : children_) {
        count += child->GetVertexCount();
    }
    return count;
}

int DrawableList::ExportTriangles(int& vertexBase, ExportedTriangle* out, int& counter) const {
    int total = 0;
    for (const Drawable* child : children_) {
        // Each child writes behind the entries of those before it: after children returning 2 and
        // 3, the next starts at out + 5. vertexBase and counter are references, so a change one
        // child makes carries on to the next.
        total += child->ExportTriangles(vertexBase, out + total, counter);
    }
    return total;
}

int DrawableList::ExportVertices(Vertex3* out) const {
    int total = 0;
    for (const Drawable* child : children_) {
        // Same child order as ExportTriangles; the two must stay in step for vertex numbers to
        // match.
        total += child->ExportVertices(out + total);
    }
    return total;
}

void DrawableList::ClearLightmaps() {
    for (Drawable* child : children_) {
        child->ClearLightmaps();
    }
}
