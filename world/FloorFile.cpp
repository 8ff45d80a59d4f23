/*
 * Turns a room's built floor polygons into a stamped binary form and back. Write replaces pointers
 * by indices, meshes by their place in the room's object list and overlapping polygons by their
 * place in the file. Load and Read both lead to ReadFloors, which checks the tag and the stamp,
 * then counts and indices as it meets them, and gives the polygons to the room as its last step.
 * Write and ReadFloors must keep the same field order, and the byte sizes below must follow it.
 */
#include "world/FloorFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/PathName.h"
#include "platform/FileBytes.h"
#include "stream/BlockObject.h"
#include "stream/BlockReader.h"
#include "world/DrawableList.h"
#include "world/FloorPolygon.h"
#include "world/RoomFloors.h"
#include "world/TriMesh.h"
#include "world/ZelRoom.h"

namespace {

// "FLR1" read as little-endian bytes.
constexpr int32_t kTag = 0x31524C46;
// Changes whenever the floor build changes what it makes of the same room.
constexpr uint64_t kBuildRevision = 1;
// Least bytes of one counted item: a vertex, an outline, a polygon, an index.
constexpr std::size_t kVertexBytes = 20;
// Hole flag and vertex count make 8 bytes; a box makes 28, six floats and its flags.
constexpr std::size_t kOutlineBytes = 8 + 28;
// The outline, mesh and overlap counts, then the box: 40 bytes even when all three counts are 0.
constexpr std::size_t kPolygonBytes = 4 + 4 + 4 + 28;
constexpr std::size_t kIndexBytes = 4;

// The result depends on the order in which values are mixed in. Changing this changes the stamps,
// so existing files would count as stale.
uint64_t Mix(uint64_t h, uint64_t value) {
    return h ^ (value + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2));
}

// The room's object list children: the meshes of the floors are named by their index there.
const std::vector<Drawable*>* Children(const ZelRoom& room) {
    // A missing object list and one of another type both give null.
    const auto* list = dynamic_cast<const DrawableList*>(room.GetObjectList());
    return list != nullptr ? &list->Children() : nullptr;
}

void WriteVertex(std::ostream& out, const Vertex3& v) {
    blockio::WriteFloat(out, v.x);
    blockio::WriteFloat(out, v.y);
    blockio::WriteFloat(out, v.z);
}

void WriteBox(std::ostream& out, const BBox& box) {
    WriteVertex(out, box.min);
    WriteVertex(out, box.max);
    blockio::WriteInt32(out, (box.empty != 0 ? 1 : 0) | (box.full != 0 ? 2 : 0));
}

Vertex3 ReadVertex(BlockReader& reader) {
    Vertex3 v;
    for (float* c : {&v.x, &v.y, &v.z}) {
        *c = reader.ReadFloat();
        // Infinity and NaN are refused here, since NaN makes the later bounds comparisons false.
        if (!std::isfinite(*c))
            reader.Fail("a floor file number is not finite");
    }
    return v;
}

BBox ReadBox(BlockReader& reader) {
    BBox box;
    box.min = ReadVertex(reader);
    box.max = ReadVertex(reader);
    const int32_t flags = reader.ReadInt32();
    // 0 is neither flag, 1 empty and 2 full; 3 would be both and is refused.
    if (flags < 0 || flags > 2)
        reader.Fail("a floor file box has unknown flags");
    box.empty = (flags & 1) != 0 ? 1 : 0;
    box.full = (flags & 2) != 0 ? 1 : 0;
    return box;
}

int ReadIndex(BlockReader& reader, std::size_t size, const char* what) {
    const int32_t index = reader.ReadInt32();
    // A size of 4 accepts 0 to 3. Write gives the list's length for a mesh or polygon it cannot
    // find, and that value is refused here.
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        reader.Fail(std::string("a floor file names no such ") + what);
    return index;
}

}  // namespace

std::string FloorFile::FileName(const std::string& roomFileName) {
    PathName name(roomFileName);
    name.SetExtension("FLR");
    return name;
}

uint64_t FloorFile::Stamp(const ZelRoom& room, float floorCosine) {
    uint64_t h = Mix(kBuildRevision, room.GetFileDigest());
    // The exact bits of the cosine count, so even the smallest change of the angle makes a file
    // stale.
    return Mix(h, std::bit_cast<uint32_t>(floorCosine));
}

void FloorFile::Write(std::ostream& out, const ZelRoom& room, float floorCosine) {
    // A room with floors needs a DrawableList as its object list, as the mesh look-ups go through
    // it.
    const std::vector<Drawable*>* children = Children(room);
    const RoomFloors& floors = room.Floors();
    const auto meshIndex = [&](const TriMesh* mesh) {
        const auto found = std::find(children->begin(), children->end(), mesh);
        return static_cast<int32_t>(found - children->begin());
    };
    // Overlaps are written as positions in this vector, so it must have the order in which the
    // polygons are written below.
    std::vector<const FloorPolygon*> polygons;
    for (int p = 0; p < floors.Count(); ++p)
        polygons.push_back(&floors.Polygon(p));

    const uint64_t stamp = Stamp(room, floorCosine);
    blockio::WriteInt32(out, kTag);
    // Low half first: a stamp of 0x1122334455667788 is written as 0x55667788, then 0x11223344.
    blockio::WriteInt32(out, static_cast<int32_t>(static_cast<uint32_t>(stamp)));
    blockio::WriteInt32(out, static_cast<int32_t>(static_cast<uint32_t>(stamp >> 32)));
    blockio::WriteInt32(out, static_cast<int32_t>(polygons.size()));
    for (const FloorPolygon* polygon : polygons) {
        blockio::WriteInt32(out, static_cast<int32_t>(polygon->Outlines().size()));
        for (const FloorOutline& outline : polygon->Outlines()) {
            blockio::WriteInt32(out, outline.IsHole() ? 1 : 0);
            blockio::WriteInt32(out, outline.Count());
            for (const FloorVertex& v : outline.Vertices()) {
                WriteVertex(out, v.position);
                blockio::WriteInt32(out, meshIndex(v.mesh));
                blockio::WriteInt32(out, v.vertexIndex);
            }
            WriteBox(out, outline.Bounds());
        }
        blockio::WriteInt32(out, static_cast<int32_t>(polygon->Meshes().size()));
        for (const TriMesh* mesh : polygon->Meshes())
            blockio::WriteInt32(out, meshIndex(mesh));
        blockio::WriteInt32(out, static_cast<int32_t>(polygon->Overlaps().size()));
        for (const FloorPolygon* overlap : polygon->Overlaps()) {
            const auto found = std::find(polygons.begin(), polygons.end(), overlap);
            blockio::WriteInt32(out, static_cast<int32_t>(found - polygons.begin()));
        }
        WriteBox(out, polygon->Bounds());
    }
}

bool FloorFile::Load(ZelRoom& room, const std::string& fileName, float floorCosine) {
    if (room.GetFileDigest() == 0)
        return false;  // a room made in code has no file the floors could stand for
    // Any standard exception, from opening the file to the last check, means that there is no
    // usable file. The room is touched only at the end of ReadFloors, so a failure before that
    // leaves it as it was and the caller can build the floors.
    try {
        const platform::FileBytes file(fileName);
        BlockReader reader(file.Bytes(), fileName);
        return ReadFloors(reader, room, floorCosine);
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike Load, this does not turn away a room whose digest is 0, and exceptions reach the caller.
bool FloorFile::Read(std::istream& in, const std::string& sourceName, ZelRoom& room,
                     float floorCosine) {
    BlockReader reader(in, sourceName);
    return ReadFloors(reader, room, floorCosine);
}

bool FloorFile::ReadFloors(BlockReader& reader, ZelRoom& room, float floorCosine) {
    if (reader.ReadInt32() != kTag)
        reader.Fail("not a floor file");
    // Unsigned halves keep the sign out of the joined value: a low half read as -1 fills 32 bits,
    // not all 64.
    const uint32_t low = static_cast<uint32_t>(reader.ReadInt32());
    const uint32_t high = static_cast<uint32_t>(reader.ReadInt32());
    // A stale file is an ordinary case, so it returns false instead of failing, before any of the
    // floor data is read.
    if ((static_cast<uint64_t>(high) << 32 | low) != Stamp(room, floorCosine))
        return false;
    const std::vector<Drawable*>* children = Children(room);
    if (children == nullptr)
        reader.Fail("the room has no object list for floors");
    // The index may name any kind of drawable in the list, so the type is checked as well as the
    // range.
    const auto readMesh = [&]() -> const TriMesh* {
        const Drawable* child =
            (*children)[static_cast<std::size_t>(ReadIndex(reader, children->size(), "mesh"))];
        const auto* mesh = dynamic_cast<const TriMesh*>(child);
        if (mesh == nullptr)
            reader.Fail("a floor file names an object that is no mesh");
        return mesh;
    };

    // The count is checked before memory is reserved for that many polygons.
    const int polygonCount = reader.CheckCount(reader.ReadInt32(), kPolygonBytes, "floor polygons");
    std::vector<std::unique_ptr<FloorPolygon>> polygons;
    polygons.reserve(static_cast<std::size_t>(polygonCount));
    // Kept as indices for now, because a polygon can overlap one that comes later: while polygon 0
    // is read, polygon 2 does not exist yet.
    std::vector<std::vector<int>> overlaps(static_cast<std::size_t>(polygonCount));
    for (int p = 0; p < polygonCount; ++p) {
        const int outlineCount =
            reader.CheckCount(reader.ReadInt32(), kOutlineBytes, "floor outlines");
        std::vector<FloorOutline> outlines;
        outlines.reserve(static_cast<std::size_t>(outlineCount));
        for (int o = 0; o < outlineCount; ++o) {
            const bool hole = reader.ReadInt32() != 0;
            const int vertexCount =
                reader.CheckCount(reader.ReadInt32(), kVertexBytes, "floor outline vertices");
            std::vector<FloorVertex> vertices(static_cast<std::size_t>(vertexCount));
            for (FloorVertex& v : vertices) {
                v.position = ReadVertex(reader);
                // The mesh must come before the vertex index, whose limit is that mesh's vertex
                // count.
                v.mesh = readMesh();
                v.vertexIndex = ReadIndex(
                    reader, static_cast<std::size_t>(v.mesh->GetVertexCount()), "mesh vertex");
            }
            const BBox bounds = ReadBox(reader);
            // The floor queries pass over an outline by its bounds: they hold every vertex.
            for (const FloorVertex& v : vertices) {
                if (!bounds.Contains(v.position))
                    reader.Fail("a floor outline reaches out of its bounds");
            }
            // This constructor keeps the bounds it is given and works out each vertex's spot key,
            // which the file does not hold.
            outlines.emplace_back(std::move(vertices), hole, bounds);
        }
        // The order of the meshes is kept: FloorPolygon::GetHeight tries them in turn and returns
        // the first height found.
        const int meshCount = reader.CheckCount(reader.ReadInt32(), kIndexBytes, "floor meshes");
        std::vector<const TriMesh*> meshes;
        for (int m = 0; m < meshCount; ++m)
            meshes.push_back(readMesh());
        const int overlapCount =
            reader.CheckCount(reader.ReadInt32(), kIndexBytes, "floor overlaps");
        for (int k = 0; k < overlapCount; ++k)
            overlaps[static_cast<std::size_t>(p)].push_back(
                ReadIndex(reader, static_cast<std::size_t>(polygonCount), "floor polygon"));
        const BBox bounds = ReadBox(reader);
        // The cosine is the caller's; the file carries it only within the stamp, which has matched
        // by now.
        polygons.push_back(std::make_unique<FloorPolygon>(std::move(outlines), std::move(meshes),
                                                          bounds, floorCosine));
    }
    if (reader.Remaining() != 0)
        reader.Fail("a floor file goes on after its last polygon");
    // All polygons exist now, so indices can become pointers. Each polygon is allocated on its
    // own, so these pointers stay valid when the vector is moved to the room.
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        for (const int other : overlaps[p])
            polygons[p]->AddOverlap(polygons[static_cast<std::size_t>(other)].get());
    }
    // Must stay last: up to here a failed check drops only local data.
    room.AdoptFloorPolygons(std::move(polygons));
    return true;
}
