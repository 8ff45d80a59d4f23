// Collision, sight-line and floor queries against a room of about 5,000 triangles: a floor of
// 4,000 triangles in ten meshes and 84 crates of 12 triangles each. The sight lines run beside
// a peer: the same room with its meshes walked triangle by triangle.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BBox.h"
#include "render/NavParameters.h"
#include "world/CollisionHit.h"
#include "world/DrawableList.h"
#include "world/RoomFloors.h"
#include "world/TriMesh.h"

namespace {

// The walkable threshold of a preferences file never read: FloorAngle 30.
constexpr float kFloorCosine = NavParameters{}.floorCos;

std::unique_ptr<TriMesh> MakeMesh(const std::vector<Vertex3>& vertices,
                                  const std::vector<std::array<int, 3>>& triangles) {
    auto mesh = std::make_unique<TriMesh>(static_cast<int>(vertices.size()), 0,
                                          static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        mesh->Vertices()[i] = vertices[i];
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            mesh->Triangles()[i].vertex[c] = triangles[i][static_cast<std::size_t>(c)];
        }
    }
    mesh->ComputeNormals();
    mesh->RecomputeBounds();
    return mesh;
}

// A strip of floor: 20 x 10 cells of 5 units from (x0, 0), with a gentle slope in y.
std::unique_ptr<TriMesh> FloorStrip(float x0) {
    constexpr int kCellsX = 20, kCellsY = 10;
    std::vector<Vertex3> vertices;
    for (int j = 0; j <= kCellsY; ++j) {
        for (int i = 0; i <= kCellsX; ++i) {
            const float y = 5.0f * static_cast<float>(j);
            vertices.push_back({x0 + 5.0f * static_cast<float>(i), y, 0.02f * y});
        }
    }
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < kCellsY; ++j) {
        for (int i = 0; i < kCellsX; ++i) {
            const int a = j * (kCellsX + 1) + i;
            const int b = a + 1;
            const int c = a + kCellsX + 2;
            const int d = a + kCellsX + 1;
            triangles.push_back({a, b, c});
            triangles.push_back({a, c, d});
        }
    }
    return MakeMesh(vertices, triangles);
}

// A crate of 4 x 4 x 4 with its lower corner at (x, y, 0), faces turned outwards.
std::unique_ptr<TriMesh> Crate(float x, float y) {
    std::vector<Vertex3> corners;
    for (const Vertex3& c :
         {Vertex3(0, 0, 0), Vertex3(1, 0, 0), Vertex3(1, 1, 0), Vertex3(0, 1, 0), Vertex3(0, 0, 1),
          Vertex3(1, 0, 1), Vertex3(1, 1, 1), Vertex3(0, 1, 1)}) {
        corners.push_back({x + 4 * c.x, y + 4 * c.y, 4 * c.z});
    }
    return MakeMesh(corners, {{0, 2, 1},
                              {0, 3, 2},
                              {4, 5, 6},
                              {4, 6, 7},
                              {0, 1, 5},
                              {0, 5, 4},
                              {2, 3, 7},
                              {2, 7, 6},
                              {0, 4, 7},
                              {0, 7, 3},
                              {1, 2, 6},
                              {1, 6, 5}});
}

// The room: floor strips side by side over 1000 x 50, crates in rows on it.
struct CollisionRoom {
    DrawableList objects;
    RoomFloors floors;
    // Without runs every test walks each triangle of a mesh its segment or box reaches.
    explicit CollisionRoom(bool runs = true) {
        const auto add = [this, runs](std::unique_ptr<TriMesh> mesh) {
            if (!runs)
                mesh->Triangles();  // writable access drops the run boxes
            objects.Append(std::move(mesh));
        };
        for (int s = 0; s < 10; ++s) {
            add(FloorStrip(100.0f * static_cast<float>(s)));
        }
        for (int k = 0; k < 84; ++k) {
            const float x = 5.0f + 11.8f * static_cast<float>(k);
            const float y = k % 2 == 0 ? 10.0f : 32.0f;
            add(Crate(x, y));
        }
        floors.Build(objects, kFloorCosine);
    }
};

CollisionRoom& TheRoom() {
    static CollisionRoom room;
    return room;
}

CollisionRoom& TheRoomWithoutRuns() {
    static CollisionRoom room(false);
    return room;
}

// Fixed pseudo-random points over the room.
std::vector<Vertex3> Points(int count) {
    std::vector<Vertex3> points;
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7fff) / 32767.0f;
    };
    for (int i = 0; i < count; ++i) {
        const float x = 2.0f + 995.0f * next();
        const float y = 2.0f + 45.0f * next();
        points.push_back({x, y, 0.02f * y});
    }
    return points;
}

// A character-sized box walking 0.5 units over the floor, often into a crate.
void SweptBoxWalks(benchmark::State& state, CollisionRoom& room) {
    const std::vector<Vertex3> points = Points(1024);
    std::size_t i = 0;
    int contacts = 0;
    for (auto _ : state) {
        const Vertex3& p = points[i++ & 1023];
        const BBox box(Vertex3(p.x - 1.25f, p.y - 1.25f, p.z + 0.01f),
                       Vertex3(p.x + 1.25f, p.y + 1.25f, p.z + 6.5f));
        CollisionHit hit;
        contacts += room.objects.SweptBoxHit(0, box, {0.5f, 0.1f, 0}, kFloorCosine, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["contacts"] = static_cast<double>(contacts);
}

void BM_SweptBoxWalk(benchmark::State& state) {
    SweptBoxWalks(state, TheRoom());
}
BENCHMARK(BM_SweptBoxWalk);

// A box falling 1 unit onto the floor: always a contact.
void BM_SweptBoxFall(benchmark::State& state) {
    CollisionRoom& room = TheRoom();
    const std::vector<Vertex3> points = Points(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const Vertex3& p = points[i++ & 1023];
        const BBox box(Vertex3(p.x - 1.25f, p.y - 1.25f, p.z + 0.5f),
                       Vertex3(p.x + 1.25f, p.y + 1.25f, p.z + 7.0f));
        CollisionHit hit;
        benchmark::DoNotOptimize(room.objects.SweptBoxHit(0, box, {0, 0, -1}, kFloorCosine, hit));
    }
}
BENCHMARK(BM_SweptBoxFall);

// From a standing soldier's eye to a prone one 10 to 80 units away, often across a crate: the
// nearest hit on the ray, as the line-of-sight test asks.
void SightLines(benchmark::State& state, const CollisionRoom& room) {
    const std::vector<Vertex3> points = Points(1024);
    std::size_t i = 0;
    int blocked = 0;
    for (auto _ : state) {
        const Vertex3& p = points[i & 1023];
        const Vertex3 eye(p.x, p.y, p.z + 3.0f);
        const float reach = 10.0f + 70.0f * static_cast<float>(i % 8) / 7.0f;
        const float y = 47.0f - p.y;
        const Vertex3 target(eye.x + (i % 2 == 0 ? reach : -reach), y, 0.02f * y + 0.6f);
        ++i;
        Vertex3 hit;
        const Drawable* drawable = nullptr;
        int triangle = -1;
        if (room.objects.NearestSegmentHit(0, eye, target, &hit, &drawable, &triangle) &&
            (hit - eye).LengthSquared() < (target - eye).LengthSquared())
            ++blocked;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["blocked"] = benchmark::Counter(blocked, benchmark::Counter::kAvgIterations);
}

void BM_SightLine(benchmark::State& state) {
    SightLines(state, TheRoom());
}
BENCHMARK(BM_SightLine);

void BM_SightLineEveryTriangle(benchmark::State& state) {
    SightLines(state, TheRoomWithoutRuns());
}
BENCHMARK(BM_SightLineEveryTriangle);

void BM_SweptBoxWalkEveryTriangle(benchmark::State& state) {
    SweptBoxWalks(state, TheRoomWithoutRuns());
}
BENCHMARK(BM_SweptBoxWalkEveryTriangle);

void BM_FloorHeights(benchmark::State& state) {
    CollisionRoom& room = TheRoom();
    const std::vector<Vertex3> points = Points(1024);
    std::size_t i = 0;
    float heights[RoomFloors::kHeightBufferSize];
    for (auto _ : state) {
        room.floors.GetFloorHeights(points[i++ & 1023], heights);
        benchmark::DoNotOptimize(heights);
    }
    state.counters["polygons"] = room.floors.Count();
}
BENCHMARK(BM_FloorHeights);

void BM_FloorPathClear(benchmark::State& state) {
    CollisionRoom& room = TheRoom();
    const std::vector<Vertex3> points = Points(1025);
    std::size_t i = 0;
    for (auto _ : state) {
        const Vertex3& from = points[i & 1023];
        const Vertex3 to = from + Vertex3(6, 3, 0);
        ++i;
        benchmark::DoNotOptimize(room.floors.FloorPathClear(from, to, 7.0f, 4.0f));
    }
}
BENCHMARK(BM_FloorPathClear);

void BM_BuildFloors(benchmark::State& state) {
    CollisionRoom& room = TheRoom();
    for (auto _ : state) {
        RoomFloors floors;
        floors.Build(room.objects, kFloorCosine);
        benchmark::DoNotOptimize(floors.Count());
    }
}
BENCHMARK(BM_BuildFloors)->Unit(benchmark::kMillisecond);

}  // namespace
