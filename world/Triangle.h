#pragma once
// One face of a triangle mesh: corner indices, texture, plane, colours and lightmap.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/Vertex2.h"
#include "core/Vertex3.h"

class Texture;
class Lightmap;
class Light;
class LightList;
class Renderer;
class Ray;
class TextureList;
class LightmapList;
class Vertex4;
class Drawable;
struct ShadowMapGroup;

class Triangle {
public:
    Triangle() = default;
    Triangle(const int32_t vertices[3], const int32_t textureVertices[3], int32_t textureNumber,
             const Vertex3& colour);
    // Copies indices, texture, shadow map, colours and lightmap (id, reference and
    // coordinates); not the plane, which the owner recomputes; clears the skip flag.
    Triangle(const Triangle& other);
    Triangle& operator=(const Triangle& other);

    // Bytes of the stream form: version 1, and version 2 with the lightmap id and coordinates.
    static constexpr std::size_t kRecordBytes = 40;
    static constexpr std::size_t kLightmapRecordBytes = 68;
    // A face decoded from its stream form at `record` (kLightmapRecordBytes with `lightmapped`,
    // else kRecordBytes), each field written once; no plane.
    Triangle(const unsigned char* record, bool lightmapped);

    // The stream form of version 2.
    void Write(std::ostream& out) const;

    // The unit normal, the offset and the two axes the inside test projects on (those other
    // than the normal's largest). Inline: loading a mesh runs it for every face.
    void ComputePlane(const Vertex3* vertices) {
        const Vertex3& a = vertices[vertex[0]];
        TriangleNormal(normal, a, vertices[vertex[1]], vertices[vertex[2]]);
        offset = -(normal.x * a.x + normal.y * a.y + normal.z * a.z);
        ChooseAxes();
    }
    // ComputePlane of each of `count` faces, four at a time in the lanes of vector registers;
    // each face's values are those ComputePlane gives it.
    static void ComputePlanes(Triangle* faces, std::size_t count, const Vertex3* vertices);
    // The two axes other than the normal's largest.
    void ChooseAxes() {
        const float ax = std::fabs(normal.x);
        const float ay = std::fabs(normal.y);
        const float az = std::fabs(normal.z);
        const float m = std::max(ax, std::max(ay, az));
        if (ax == m) {
            axis[0] = 1;
            axis[1] = 2;
        } else if (ay == m) {
            axis[0] = 0;
            axis[1] = 2;
        } else {
            axis[0] = 0;
            axis[1] = 1;
        }
    }
    bool IntersectRay(const Vertex3* vertices, const Ray& ray, Vertex3* point) const;
    // With an out point the test is a ray from a through b; without one the ends of the
    // segment do not count.
    bool IntersectSegment(const Vertex3* vertices, const Vertex3& a, const Vertex3& b,
                          Vertex3* point) const;
    // Where the ray from a through b meets the plane, from a on; false when it runs along the
    // plane or meets it behind a. The point the ray form of IntersectSegment tests.
    bool PlanePointOnRay(const Vertex3& a, const Vertex3& b, Vertex3& point) const;

    void Draw(Renderer& renderer, bool lightmapsOn, const Vertex3* vertices,
              const Vertex2* textureVertices) const;
    void DrawProjected(Renderer& renderer, const Vertex4* vertices,
                       const Vertex3* textureVertices) const;
    void DrawDepthOnly(Renderer& renderer, const Vertex3* vertices) const;
    void DrawShadowMapPass(Renderer& renderer, const Vertex3* vertices,
                           const Vertex2* textureVertices) const;
    void DrawLightmapPass(Renderer& renderer, const Vertex3* vertices) const;

    void SetBaseColour(const Vertex3& colour);
    void AddLight(int time, const Light& light, const Vertex3* vertices, const Vertex3* normals);
    void ResolveTexture(const TextureList& textures);
    void ResolveLightmap(const LightmapList& lightmaps);
    // Fills the shadow map of the group for this face; no group leaves no shadow map.
    void RasterizeShadowMap(int time, const Vertex3* vertices, const Vertex2* textureVertices,
                            ShadowMapGroup* group);

    int32_t vertex[3] = {0, 0, 0};
    int32_t textureVertex[3] = {0, 0, 0};
    int32_t textureIndex = -1;
    Texture* texture = nullptr;
    Texture* shadowMap = nullptr;
    Vertex3 normal;
    float offset = 0.0f;
    int32_t axis[2] = {0, 1};
    Vertex3 colour;
    Vertex3 cornerColour[3];
    bool skip = false;
    int32_t lightmapId = -1;
    Vertex2 lightmapCoord[3];
    Lightmap* lightmap = nullptr;

private:
    bool InsideProjected(const Vertex3* vertices, const Vertex3& p, float tolerance) const;
};
