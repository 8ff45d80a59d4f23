#pragma once
// The floor file ("FLR"): a room file's floor polygons as they were built, so that a load reads
// them instead of building them again. The file is a derived cache, stamped with the digest of
// the room file's bytes and the floor angle it was built with; a file whose stamp does not match,
// or that cannot be read whole, is not used and the floors are built.
//
// Layout, little-endian: the tag "FLR1", the stamp (two int32, low half first), the polygon
// count, then each polygon: its outline count and outlines (hole flag, vertex count, each vertex
// as position, object-list index of its mesh and mesh vertex index, then the bounds), its meshes
// (object-list indices), its overlaps (polygon indices) and its bounds. A box is its min, its max
// and its flags (1 empty, 2 full).
#include <cstdint>
#include <iosfwd>
#include <string>

class BlockReader;
class ZelRoom;

class FloorFile {
public:
    static std::string FileName(const std::string& roomFileName);
    // What a file must carry to stand for the floors of this room built at this floor angle.
    static uint64_t Stamp(const ZelRoom& room, float floorCosine);
    // The room's floors, stamped for the floor angle they were built with.
    static void Write(std::ostream& out, const ZelRoom& room, float floorCosine);
    // Gives the room the floors of the file when it holds them for this room and floor angle;
    // false (the room unchanged) when it is missing, stale or broken.
    static bool Load(ZelRoom& room, const std::string& fileName, float floorCosine);
    // As Load, from a stream; throws BlockDataError for broken data and returns false when stale.
    static bool Read(std::istream& in, const std::string& sourceName, ZelRoom& room,
                     float floorCosine);

private:
    static bool ReadFloors(BlockReader& reader, ZelRoom& room, float floorCosine);
};
