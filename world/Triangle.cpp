/*
 * Builds, lights, draws and intersects single mesh faces, which hold indices into vertex arrays
 * that the caller passes in again on each call. A face comes from index arrays or a stream record
 * without a plane, so ComputePlane or ComputePlanes must run before the intersection tests and
 * RasterizeShadowMap, which read the normal, offset or axes. ResolveTexture and ResolveLightmap
 * turn stored numbers into the pointers the drawing calls bind. SetBaseColour overwrites the
 * corner colours, AddLight adds to them, and Draw and DrawProjected pass them to the renderer.
 * RasterizeShadowMap writes the share of light lost into the texture DrawShadowMapPass binds.
 */
#include "world/Triangle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/FloatLanes.h"
#include "core/Ray.h"
#include "core/Vertex4.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "world/Light.h"
#include "world/LightList.h"
#include "world/Lightmap.h"
#include "world/LightmapList.h"
#include "world/ShadowMapGroup.h"
#include "world/TextureList.h"

namespace {

// Shared tolerance: below it a direction counts as parallel to a plane, a projected edge as having
// no extent on its first axis, and a brightness as dark.
constexpr float kEps = 0.00001f;

Vertex3 Modulate(const Vertex3& a, const Vertex3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

int32_t Int32At(const unsigned char* bytes) {
    // Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 513. Widening to
    // unsigned before the shift keeps a high top byte from overflowing a signed int.
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(bits);
}

float FloatAt(const unsigned char* bytes) {
    return std::bit_cast<float>(Int32At(bytes));
}

void WriteVertex2(std::ostream& out, const Vertex2& v) {
    blockio::WriteFloat(out, v.x);
    blockio::WriteFloat(out, v.y);
}

// Texel index range of [lo, hi] on a map axis of `size` texels, clamped to the map.
void TexelRange(float lo, float hi, float texel, int size, int& first, int& last) {
    // With a texel size that is zero, negative or not finite both ends stay 0, so the range is the
    // single texel 0.
    float a = 0.0f;
    float b = 0.0f;
    if (texel > 0.0f && std::isfinite(texel)) {
        a = std::floor(lo / texel);
        b = std::ceil(hi / texel);
    }
    // The clamp comes before the casts because converting a float outside the int range is
    // undefined. `size` must be at least 1, or the clamp bounds are reversed. With texel 1 and
    // size 4, [2.5, 4.2] gives floor 2 and ceil 5, clamped to texels 2 to 3; a quotient that is
    // not finite widens its end to the map's edge.
    const float top = static_cast<float>(size - 1);
    a = std::isfinite(a) ? std::clamp(a, 0.0f, top) : 0.0f;
    b = std::isfinite(b) ? std::clamp(b, 0.0f, top) : top;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
}

// The weights add up to 1, so light of (1, 1, 1) has brightness 1 and an unlit point 0.
float Brightness(const Vertex3& c) {
    return (c.x + c.z) * 0.3f + c.y * 0.4f;
}

}  // namespace

// Full groups of four go through the lanes and the remaining zero to three faces through
// ComputePlane: with 10 faces, 0 to 7 are done in two groups, then 8 and 9 singly.
void Triangle::ComputePlanes(Triangle* faces, std::size_t count, const Vertex3* vertices) {
    constexpr std::size_t kLanes = 4;
    std::size_t done = 0;
    for (; done + kLanes <= count; done += kLanes) {
        // Lane k holds face done + k: the operations of TriangleNormal and of the offset, in
        // their order, on four faces at once (the square roots and quotients are correctly
        // rounded in the lanes as in scalar code, and no operation is fused).
        Triangle* four = faces + done;
        // Collects one coordinate of one corner from four faces, so that each lane keeps to its
        // own face through all the arithmetic below.
        const auto gather = [&](int corner, float Vertex3::*coordinate) {
            return FloatLanes{vertices[four[0].vertex[corner]].*coordinate,
                              vertices[four[1].vertex[corner]].*coordinate,
                              vertices[four[2].vertex[corner]].*coordinate,
                              vertices[four[3].vertex[corner]].*coordinate};
        };
        const FloatLanes p1x = gather(0, &Vertex3::x), p1y = gather(0, &Vertex3::y),
                         p1z = gather(0, &Vertex3::z);
        const FloatLanes p2x = gather(1, &Vertex3::x), p2y = gather(1, &Vertex3::y),
                         p2z = gather(1, &Vertex3::z);
        const FloatLanes p3x = gather(2, &Vertex3::x), p3y = gather(2, &Vertex3::y),
                         p3z = gather(2, &Vertex3::z);
        // The normal is the cross product of edges p1 - p2 and p2 - p3, so corner order decides
        // which side it faces: (0,0,0), (1,0,0), (0,1,0) gives +z. Reversing the order flips the
        // face, which matters to the one-sided sweep test.
        const FloatLanes ex = p1x - p2x, ey = p1y - p2y, ez = p1z - p2z;
        const FloatLanes fx = p2x - p3x, fy = p2y - p3y, fz = p2z - p3z;
        FloatLanes nx = ey * fz - fy * ez;
        FloatLanes ny = ez * fx - fz * ex;
        FloatLanes nz = ex * fy - ey * fx;
        // The selection below is made lane by lane, so a degenerate face does not disturb the
        // other three in its group.
        const FloatLanes length = SqrtOf(nx * nx + ny * ny + nz * nz);
        const FloatLanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
        // A face of length 0 keeps its normal unscaled.
        nx = length != zero ? nx / length : nx;
        ny = length != zero ? ny / length : ny;
        nz = length != zero ? nz / length : nz;
        // Chosen so that normal · p + offset is 0 for points on the plane, the form the ray tests
        // solve.
        const FloatLanes offsets = -(nx * p1x + ny * p1y + nz * p1z);
        for (std::size_t k = 0; k < kLanes; ++k) {
            Triangle& face = four[k];
            face.normal = Vertex3(nx[k], ny[k], nz[k]);
            face.offset = offsets[k];
            // Reads the normal just stored, so it has to follow that assignment.
            face.ChooseAxes();
        }
    }
    for (; done < count; ++done) {
        faces[done].ComputePlane(vertices);
    }
}

Triangle::Triangle(const int32_t vertices[3], const int32_t textureVertices[3],
                   int32_t textureNumber, const Vertex3& colourValue)
    : textureIndex(textureNumber), colour(colourValue) {
    for (int i = 0; i < 3; ++i) {
        vertex[i] = vertices[i];
        textureVertex[i] = textureVertices[i];
    }
}

// The members take their default initialisers first, so the copy has offset 0 and axes 0 and 1
// until its plane is computed.
Triangle::Triangle(const Triangle& other) {
    *this = other;
}

// Normal, offset and axes are left untouched: a face assigned over keeps its previous plane until
// that is recomputed. The texture, shadow map and lightmap pointers are shared with the source,
// not cloned.
Triangle& Triangle::operator=(const Triangle& other) {
    for (int i = 0; i < 3; ++i) {
        vertex[i] = other.vertex[i];
        textureVertex[i] = other.textureVertex[i];
        cornerColour[i] = other.cornerColour[i];
        lightmapCoord[i] = other.lightmapCoord[i];
    }
    textureIndex = other.textureIndex;
    texture = other.texture;
    shadowMap = other.shadowMap;
    colour = other.colour;
    lightmapId = other.lightmapId;
    lightmap = other.lightmap;
    skip = false;
    return *this;
}

// The record holds three corner indices at byte 0, three texture indices at 12, the texture number
// at 24 and the colour at 28, then optionally the lightmap id at 40 and coordinate pairs from 44.
// The last pair ends at 44 + 8 * 2 + 8 = 68. Both branches must keep to this layout and to the
// order in Write. memcpy also allows a record at an unaligned address.
Triangle::Triangle(const unsigned char* at, bool lightmapped) {
    if (std::endian::native == std::endian::little) {
        std::memcpy(vertex, at, sizeof vertex);
        std::memcpy(textureVertex, at + 12, sizeof textureVertex);
        std::memcpy(&textureIndex, at + 24, sizeof textureIndex);
        std::memcpy(&colour.x, at + 28, 4);
        std::memcpy(&colour.y, at + 32, 4);
        std::memcpy(&colour.z, at + 36, 4);
        if (lightmapped) {
            std::memcpy(&lightmapId, at + 40, sizeof lightmapId);
            for (int i = 0; i < 3; ++i) {
                std::memcpy(&lightmapCoord[i].x, at + 44 + 8 * i, 4);
                std::memcpy(&lightmapCoord[i].y, at + 48 + 8 * i, 4);
            }
        }
    } else {
        // Captures the cursor by reference, so each call steps to the next four-byte field and the
        // order of the calls below is itself the layout.
        const auto next = [&at] {
            const unsigned char* field = at;
            at += 4;
            return field;
        };
        for (int32_t& v : vertex)
            v = Int32At(next());
        for (int32_t& v : textureVertex)
            v = Int32At(next());
        textureIndex = Int32At(next());
        colour.x = FloatAt(next());
        colour.y = FloatAt(next());
        colour.z = FloatAt(next());
        if (lightmapped) {
            lightmapId = Int32At(next());
            for (Vertex2& c : lightmapCoord) {
                c.x = FloatAt(next());
                c.y = FloatAt(next());
            }
        }
    }
}

// The lightmap id and coordinates are written even when the id is -1, so the result must be
// decoded with `lightmapped` set.
void Triangle::Write(std::ostream& out) const {
    for (int32_t v : vertex)
        blockio::WriteInt32(out, v);
    for (int32_t v : textureVertex)
        blockio::WriteInt32(out, v);
    blockio::WriteInt32(out, textureIndex);
    blockio::WriteFloat(out, colour.x);
    blockio::WriteFloat(out, colour.y);
    blockio::WriteFloat(out, colour.z);
    blockio::WriteInt32(out, lightmapId);
    for (const Vertex2& c : lightmapCoord)
        WriteVertex2(out, c);
}

// Drops the normal's largest axis and solves p - a = alpha * (b - a) + beta * (c - a) in the two
// left; p is inside when both weights are at least 0 and their sum at most 1, give or take `e`.
// With a (0,0), b (4,0), c (0,2) and p (1,1), beta is 4 / 8 = 0.5 and alpha 1 / 4 = 0.25, so p is
// inside.
bool Triangle::InsideProjected(const Vertex3* vertices, const Vertex3& p, float e) const {
    const Vertex3& a = vertices[vertex[0]];
    const Vertex3& b = vertices[vertex[1]];
    const Vertex3& c = vertices[vertex[2]];
    const int u = axis[0];
    const int v = axis[1];
    const float pu = p[u] - a[u];
    const float pv = p[v] - a[v];
    const float bu = b[u] - a[u];
    const float bv = b[v] - a[v];
    const float cu = c[u] - a[u];
    const float cv = c[v] - a[v];
    float beta = 0.0f;
    // When b - a has no extent on the first axis, that axis alone gives beta and alpha must come
    // from the second, as dividing by bu would fail.
    if (std::fabs(bu) < kEps) {
        beta = pu / cu;
    } else {
        beta = (bu * pv - bv * pu) / (bu * cv - bv * cu);
    }
    // Written as a negated range so that a NaN from a degenerate projection is rejected too.
    if (!(beta >= -e && beta <= 1.0f + e)) {
        return false;
    }
    const float alpha = std::fabs(bu) < kEps ? (pv - cv * beta) / bv : (pu - cu * beta) / bu;
    return alpha >= -e && alpha + beta <= 1.0f + e;
}

bool Triangle::IntersectRay(const Vertex3* vertices, const Ray& ray, Vertex3* point) const {
    const float denom = normal.Dot(ray.direction);
    if (std::fabs(denom) < kEps) {
        return false;
    }
    // Distance in multiples of the direction's length: from height 5 above the plane z = 0 with
    // direction (0,0,-1), t is -(5) / -1 = 5.
    const float t = -(normal.Dot(ray.origin) + offset) / denom;
    if (t < 0.0f) {
        return false;
    }
    const Vertex3 p = ray.origin + ray.direction * t;
    // Stored before the inside test, so a false result can still leave the plane point in `point`.
    if (point != nullptr) {
        *point = p;
    }
    return InsideProjected(vertices, p, 0.0f);
}

bool Triangle::PlanePointOnRay(const Vertex3& a, const Vertex3& b, Vertex3& point) const {
    const Vertex3 d = b - a;
    const float denom = normal.Dot(d);
    if (std::fabs(denom) < kEps) {
        return false;
    }
    // t has no upper bound, so the point may lie beyond b. On a false return `point` is unchanged;
    // SweptBoxTriangle relies on that by presetting NaN and checking whether it is still there.
    const float t = -(normal.Dot(a) + offset) / denom;
    if (t < 0.0f) {
        return false;
    }
    point = a + d * t;
    return true;
}

bool Triangle::IntersectSegment(const Vertex3* vertices, const Vertex3& a, const Vertex3& b,
                                Vertex3* point) const {
    if (point != nullptr) {
        // The order matters: the first call fills the point the second one tests. When only the
        // second fails, the caller keeps the plane point and can use it for its edge contacts.
        return PlanePointOnRay(a, b, *point) && InsideProjected(vertices, *point, kEps);
    }
    const Vertex3 d = b - a;
    const float denom = normal.Dot(d);
    if (std::fabs(denom) < kEps) {
        return false;
    }
    const float t = -(normal.Dot(a) + offset) / denom;
    // Excludes hits at or next to either end, so a segment that merely starts or stops on the face
    // does not count as crossing it.
    if (!(t >= kEps && t < 0.99999f)) {
        return false;
    }
    return InsideProjected(vertices, a + d * t, kEps);
}

void Triangle::Draw(Renderer& renderer, bool lightmapsOn, const Vertex3* vertices,
                    const Vertex2* textureVertices) const {
    if (texture != nullptr) {
        texture->Bind(renderer);
    } else {
        renderer.BindTexture(0);
    }
    const Vertex3* a = &vertices[vertex[0]];
    const Vertex3* b = &vertices[vertex[1]];
    const Vertex3* c = &vertices[vertex[2]];
    const bool textured = texture != nullptr && textureVertices != nullptr;
    // Corner colours are left out here, as the light of such a face is drawn by DrawLightmapPass;
    // a textured face is drawn in plain white so that its texture is not tinted.
    if (lightmapsOn && lightmapId >= 0) {
        if (textured) {
            renderer.SetColor(Vertex3(1, 1, 1));
            renderer.DrawTriangleTextured(a, b, c, &textureVertices[textureVertex[0]],
                                          &textureVertices[textureVertex[1]],
                                          &textureVertices[textureVertex[2]]);
        } else {
            renderer.SetColor(colour);
            renderer.DrawTriangle(a, b, c);
        }
        return;
    }
    if (textured) {
        renderer.DrawTriangleTexturedColored(a, b, c, &textureVertices[textureVertex[0]],
                                             &textureVertices[textureVertex[1]],
                                             &textureVertices[textureVertex[2]], &cornerColour[0],
                                             &cornerColour[1], &cornerColour[2]);
    } else {
        renderer.SetColor(colour);
        renderer.DrawTriangleColored(a, b, c, &cornerColour[0], &cornerColour[1], &cornerColour[2]);
    }
}

// Takes the same indices into already transformed corners, and uses the corner colours whether or
// not the face has a lightmap.
void Triangle::DrawProjected(Renderer& renderer, const Vertex4* vertices,
                             const Vertex3* textureVertices) const {
    if (texture != nullptr) {
        texture->Bind(renderer);
    } else {
        renderer.BindTexture(0);
    }
    const Vertex4* a = &vertices[vertex[0]];
    const Vertex4* b = &vertices[vertex[1]];
    const Vertex4* c = &vertices[vertex[2]];
    if (texture != nullptr && textureVertices != nullptr) {
        renderer.DrawTriangle4TexturedColored(a, b, c, &textureVertices[textureVertex[0]],
                                              &textureVertices[textureVertex[1]],
                                              &textureVertices[textureVertex[2]], &cornerColour[0],
                                              &cornerColour[1], &cornerColour[2]);
    } else {
        renderer.SetColor(colour);
        renderer.DrawTriangle4Colored(a, b, c, &cornerColour[0], &cornerColour[1],
                                      &cornerColour[2]);
    }
}

void Triangle::DrawDepthOnly(Renderer& renderer, const Vertex3* vertices) const {
    renderer.DrawTriangleDepthOnly(&vertices[vertex[0]], &vertices[vertex[1]],
                                   &vertices[vertex[2]]);
}

// Uses the face's ordinary texture coordinates, the space in which RasterizeShadowMap lays out its
// texels.
void Triangle::DrawShadowMapPass(Renderer& renderer, const Vertex3* vertices,
                                 const Vertex2* textureVertices) const {
    if (shadowMap == nullptr || textureVertices == nullptr) {
        return;
    }
    shadowMap->Bind(renderer);
    renderer.DrawTriangleTextured(&vertices[vertex[0]], &vertices[vertex[1]], &vertices[vertex[2]],
                                  &textureVertices[textureVertex[0]],
                                  &textureVertices[textureVertex[1]],
                                  &textureVertices[textureVertex[2]]);
}

// Lightmap coordinates belong to the face itself, one pair per corner, so no shared coordinate
// array is needed. Nothing is drawn until ResolveLightmap has found a map.
void Triangle::DrawLightmapPass(Renderer& renderer, const Vertex3* vertices) const {
    if (lightmap == nullptr) {
        return;
    }
    lightmap->Bind(renderer);
    renderer.DrawTriangleTextured(&vertices[vertex[0]], &vertices[vertex[1]], &vertices[vertex[2]],
                                  &lightmapCoord[0], &lightmapCoord[1], &lightmapCoord[2]);
}

// An untextured face has only its own colour to show, so the light is multiplied by it: colour (1,
// 0.5, 0) under base 0.2 gives (0.2, 0.1, 0). Call this before AddLight, whose sums it would wipe
// out.
void Triangle::SetBaseColour(const Vertex3& base) {
    const Vertex3 value = textureIndex == -1 ? Modulate(colour, base) : base;
    for (Vertex3& corner : cornerColour) {
        corner = value;
    }
}

void Triangle::AddLight(int time, const Light& light, const Vertex3* vertices,
                        const Vertex3* normals) {
    for (int i = 0; i < 3; ++i) {
        // Normals share the index of their vertex, so the array must run parallel to `vertices`;
        // without one, all three corners use the face normal.
        const Vertex3& n = normals != nullptr ? normals[vertex[i]] : normal;
        const Vertex3 c = light.GetContribution(time, vertices[vertex[i]], n, nullptr);
        cornerColour[i] += textureIndex == -1 ? Modulate(colour, c) : c;
    }
}

void Triangle::ResolveTexture(const TextureList& textures) {
    // A negative index leaves the current pointer as it is, whereas ResolveLightmap resets its
    // pointer to null for id -1.
    if (textureIndex >= 0) {
        texture = textures.Get(textureIndex);
    }
}

void Triangle::ResolveLightmap(const LightmapList& lightmaps) {
    lightmap = lightmapId == -1 ? nullptr : lightmaps.FindById(lightmapId);
}

void Triangle::RasterizeShadowMap(int time, const Vertex3* vertices, const Vertex2* textureVertices,
                                  ShadowMapGroup* group) {
    if (group == nullptr || group->map == nullptr || textureVertices == nullptr) {
        shadowMap = nullptr;
        return;
    }
    // Set before the degenerate case returns, so such a face still refers to the group's map. The
    // group keeps ownership; the face holds a plain pointer.
    shadowMap = group->map.get();
    const Vertex2& t0 = textureVertices[textureVertex[0]];
    const Vertex2& t1 = textureVertices[textureVertex[1]];
    const Vertex2& t2 = textureVertices[textureVertex[2]];
    const float s0 = t0.x, s1 = t1.x, s2 = t2.x;
    const float u0 = t0.y, u1 = t1.y, u2 = t2.y;
    // Twice the signed area of the face in texture space, and the divisor of the weights below.
    const float d = s0 * (u1 - u2) + s1 * (u2 - u0) + s2 * (u0 - u1);
    if (d == 0.0f || !std::isfinite(d)) {
        return;  // texture coordinates in a line: no texel maps onto the face
    }
    const Vertex3& A = vertices[vertex[0]];
    const Vertex3& B = vertices[vertex[1]];
    const Vertex3& C = vertices[vertex[2]];
    // Turns a texture coordinate into a point on the face's plane through three corner weights
    // that sum to 1. For texture corners (0,0), (1,0), (0,1) and the point (0.25, 0.25), the
    // weights are 0.5, 0.25 and 0.25.
    auto mapToWorld = [&](float s, float t) {
        const float l0 = ((u1 - u2) * s + (s2 - s1) * t + (s1 * u2 - s2 * u1)) / d;
        const float l1 = ((u2 - u0) * s + (s0 - s2) * t + (s2 * u0 - s0 * u2)) / d;
        const float l2 = ((u0 - u1) * s + (s1 - s0) * t + (s0 * u1 - s1 * u0)) / d;
        return A * l0 + B * l1 + C * l2;
    };
    const float minU = std::min(s0, std::min(s1, s2));
    const float maxU = std::max(s0, std::max(s1, s2));
    const float minV = std::min(u0, std::min(u1, u2));
    const float maxV = std::max(u0, std::max(u1, u2));
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The offset is added before dividing by the texel size, and the loop undoes both: with size
    // 0.5 and offset 1, coordinate 2 falls on texel 6, and 6 * 0.5 - 1 is 2 again.
    TexelRange(minU + group->offset[0], maxU + group->offset[0], group->texelSize[0], group->width,
               x0, x1);
    TexelRange(minV + group->offset[1], maxV + group->offset[1], group->texelSize[1], group->height,
               y0, y1);
    PixelBuffer& pixels = group->map->GetImage().Pixels();
    // Visits the whole bounding rectangle; texels outside the triangle get points extrapolated on
    // its plane.
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            // A non-zero texel was already darkened, perhaps by another face using this map, and
            // keeps its first value. Recomputing shadows therefore needs a map cleared to 0.
            if (pixels.GetPixel(x, y) != 0) {
                continue;
            }
            const float s = static_cast<float>(x) * group->texelSize[0] - group->offset[0];
            const float t = static_cast<float>(y) * group->texelSize[1] - group->offset[1];
            const Vertex3 p = mapToWorld(s, t);
            const Vertex3 lit =
                group->lights->GetContribution(time, p, normal, group->shadowCasters);
            const Vertex3 open = group->lights->GetContribution(time, p, normal, nullptr);
            // Equal results mean the casters take no light away, so the texel stays 0.
            if (lit == open) {
                continue;
            }
            const float b0 = Brightness(open);
            // Without light there is nothing to lose, and the division below would be by almost
            // zero.
            if (b0 < kEps) {
                continue;
            }
            const float b1 = Brightness(lit);
            if (b1 < kEps) {
                pixels.SetPixel(x, y, 255);
                continue;
            }
            // The share of light the casters remove: brightness 0.8 open and 0.2 lit gives 0.75,
            // stored as 191.
            const float q = std::clamp(1.0f - b1 / b0, 0.0f, 1.0f);
            pixels.SetPixel(x, y, static_cast<int>(q * 255.0f));
        }
    }
}
