// Room files: versions, parts, portals of older files, frames, and broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/ZelError.h"
#include "render/Image.h"
#include "stream/BlockReader.h"
#include "tests/support/RoomFixtures.h"
#include "world/DoorMesh.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/Lightmap.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

// Type and version take 8 bytes. Built apart from a block object, a header can carry a version or
// type that the room writer does not produce, such as room version 1 or 4.
std::string RoomHeader(int type, int version) {
    std::ostringstream out(std::ios::binary);
    blockio::WriteHeader(out, type, version);
    return out.str();
}

std::string Int(int32_t v) {
    std::ostringstream out(std::ios::binary);
    blockio::WriteInt32(out, v);
    return out.str();
}

std::string Bytes(const BlockObject& b) {
    return roomfix::BlockBytes(b);
}

// The block stays in its unique_ptr until the cast has been checked, so a block of another kind is
// freed when the throw leaves. release() comes after that check, since the room then passes to the
// second pointer and two owners would delete it twice.
std::unique_ptr<ZelRoom> ReadRoom(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    BlockReader reader(in, "test.zel");
    std::unique_ptr<BlockObject> block(reader.ReadObject());
    auto* room = dynamic_cast<ZelRoom*>(block.get());
    if (room == nullptr)
        throw ZelError("not a room");
    block.release();
    return std::unique_ptr<ZelRoom>(room);
}

// An empty result means that the bytes were read as a room. Other exception types are not caught
// and fail the test themselves.
std::string ErrorOf(const std::string& bytes) {
    try {
        ReadRoom(bytes);
    } catch (const ZelError& e) {
        return e.what();
    }
    return "";
}

// The five parts of a version 1 room: objects, lights, camera, textures, portals.
std::string VersionOneParts(const std::string& portals) {
    // The parts are joined in file order, which must not change. Portals come in as bytes so that
    // a test can pass an empty list or one of bare door meshes.
    DrawableList objects;
    objects.Append(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}));
    LightList lights;
    return Bytes(objects) + Bytes(lights) + Bytes(ZelCamera(1, Matrix())) +
           Bytes(TextureList({"a.tga"})) + portals;
}

std::string DoorMeshBytes(float x) {
    // Both edges have no x part, so the centre of the quad keeps the given x, and the portal frame
    // made from it can be checked by that number alone.
    return Bytes(DoorMesh(*roomfix::Quad({x, 0, 0}, {0, 0, 2}, {0, 3, 0}, -1, {1, 1, 1})));
}

}  // namespace

TEST(RoomFile, VersionOneReadsWithEmptyListsAndWritesAsVersionThree) {
    const std::string parts = VersionOneParts(Bytes(DrawableList()));
    auto room = ReadRoom(RoomHeader(kBlockZelRoom, 1) + parts);
    EXPECT_EQ(room->GetLightmapList()->Count(), 0);
    EXPECT_EQ(room->GetAnchorList()->Size(), 0);
    // Version 1 ends after the portals, so the two lists missing there are written empty. A
    // lightmap list stores its count, here 0, while a drawable list has no count and closes with
    // an end marker.
    const std::string expected = RoomHeader(kBlockZelRoom, 3) + parts +
                                 RoomHeader(kBlockLightmapList, 1) + Int(0) +
                                 RoomHeader(kBlockDrawableList, 1) + RoomHeader(kBlockEndMarker, 1);
    EXPECT_EQ(Bytes(*room), expected);
}

TEST(RoomFile, VersionFourReadsAsThree) {
    const std::string parts =
        VersionOneParts(Bytes(DrawableList())) + Bytes(LightmapList()) + Bytes(DrawableList());
    auto room = ReadRoom(RoomHeader(kBlockZelRoom, 4) + parts);
    EXPECT_EQ(Bytes(*room), RoomHeader(kBlockZelRoom, 3) + parts);
}

TEST(RoomFile, DoorMeshesBecomePortalsNumberedInFileOrder) {
    const std::string portals = RoomHeader(kBlockDrawableList, 1) + DoorMeshBytes(0) +
                                DoorMeshBytes(10) + DoorMeshBytes(20) +
                                RoomHeader(kBlockEndMarker, 1);
    auto room = ReadRoom(RoomHeader(kBlockZelRoom, 1) + VersionOneParts(portals));
    ASSERT_EQ(room->GetPortalList()->Size(), 3);
    EXPECT_EQ(room->GetPortalCount(), 3);
    // Door meshes carry no id, so numbering starts at 1: id 1 is at x = 0, id 2 at 10 and id 3 at
    // 20.
    for (int id = 1; id <= 3; ++id) {
        Portal* portal = room->FindPortal(id);
        ASSERT_NE(portal, nullptr);
        EXPECT_FLOAT_EQ(portal->GetMatrix().GetTranslation().x, 10.0f * static_cast<float>(id - 1));
    }
}

TEST(RoomFile, PortalsKeepTheirStoredIds) {
    roomfix::BoxRoomPlan shape;
    shape.portals = {{5, roomfix::Wall::kPlusX}, {3, roomfix::Wall::kMinusX}};
    auto room = ReadRoom(Bytes(*roomfix::BoxRoom(shape)));
    // The count is the highest id and not the number of portals: two portals with ids 5 and 3 give
    // 5. Ids in the gaps find null, so a loop from 1 to the count has to check the result.
    EXPECT_EQ(room->GetPortalCount(), 5);
    EXPECT_NE(room->FindPortal(3), nullptr);
    EXPECT_EQ(room->FindPortal(1), nullptr);
    EXPECT_NE(room->FindAnchor(1), nullptr);
    EXPECT_EQ(room->FindAnchor(2), nullptr);
}

TEST(RoomFile, FramesFollowTheMeshNotTheStoredMatrix) {
    // A horizontal portal takes the fall-back axis: y = (0,0,1) x (0,1,0) = (-1,0,0).
    Portal flat(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}), 1);
    EXPECT_TRUE(flat.GetMatrix().GetYAxis().IsEqual(Vertex3(-1, 0, 0)));
    EXPECT_TRUE(flat.GetMatrix().GetZAxis().IsEqual(Vertex3(0, 0, 1)));
    EXPECT_TRUE(flat.GetMatrix().GetTranslation().IsEqual(Vertex3(0.5f, 0.5f, 0)));
    // The stored matrix is ignored: zero it in the bytes and read the same frame.
    std::string bytes = Bytes(flat);
    // A portal block ends with the matrix, 12 floats or 48 bytes, then a 4-byte id, so the matrix
    // starts 52 bytes before the end.
    const std::size_t matrixAt = bytes.size() - 4 - 48;
    std::memset(&bytes[matrixAt], 0, 48);
    std::istringstream in(bytes, std::ios::binary);
    BlockReader reader(in);
    std::unique_ptr<BlockObject> back(reader.ReadObject());
    EXPECT_EQ(static_cast<Portal*>(back.get())->GetMatrix(), flat.GetMatrix());
    // An anchor's y axis points against its first triangle's normal.
    ZelAnchor anchor(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}), 4);
    // The triangle's edges (1, 0, 0) and (0, 1, 0) give the normal (0, 0, 1), hence y = (0, 0,
    // -1).
    EXPECT_TRUE(anchor.GetMatrix().GetYAxis().IsEqual(Vertex3(0, 0, -1)));
}

TEST(RoomFile, CameraTextHasItsKind) {
    std::ostringstream out;
    ZelCamera(1, Matrix()).Print(out);
    // rfind limited to position 0 can match only at the start, so this tests the prefix and leaves
    // the rest of the text open.
    EXPECT_EQ(out.str().rfind("ZelCamera: LookatCam\n", 0), 0u);
}

TEST(RoomFile, BrokenFilesGiveTheirTexts) {
    DrawableList objects;
    objects.Append(roomfix::Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, {1, 1, 1}));
    const std::string obj = Bytes(objects);
    const std::string lights = Bytes(LightList());
    const std::string camera = Bytes(ZelCamera(0, Matrix()));
    const std::string textures = Bytes(TextureList({"a.tga"}));
    const std::string portals = Bytes(DrawableList());
    const std::string lightmaps = Bytes(LightmapList());
    const std::string v3 = RoomHeader(kBlockZelRoom, 3);
    // Used inside a portal, where 52 zero bytes follow it for the 48-byte matrix and the id. The
    // data is thus complete, and the missing triangle is the reason for the error.
    const std::string emptyMesh = Bytes(TriMesh(0, 0, 0));
    // Each row keeps the parts before the bad spot valid, so that reading gets as far as the check
    // meant. In the missing-part rows a well-formed block of another kind, often a camera, stands
    // where the part is due.
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"no object list", v3 + camera, "Bad Zel file (missing object list)."},
        {"no light list", v3 + obj + camera, "Bad Zel file (missing light list)."},
        {"camera is a texture list", v3 + obj + lights + textures, "Bad Zel file (no camera)"},
        {"no textures", v3 + obj + lights + camera + camera, "Bad Zel file (no textures)"},
        {"no portal list", v3 + obj + lights + camera + textures + camera,
         "Bad Zel file (missing portal list)."},
        {"no lightmap list", v3 + obj + lights + camera + textures + portals + camera,
         "Bad Zel file (missing lightmap list)."},
        {"no anchor list", v3 + obj + lights + camera + textures + portals + lightmaps + camera,
         "Bad Zel file (missing anchor list)."},
        {"unknown block", v3 + RoomHeader(14, 1), "Unknown block ID."},
        {"object list holding a light list after a mesh",
         v3 + RoomHeader(kBlockDrawableList, 1) +
             Bytes(*roomfix::Quad({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, -1, {1, 1, 1})) + lights,
         "Bad data in test.zel: a drawable list holds a block that is not drawable."},
        {"light list holding an object list after a light list",
         v3 + obj + RoomHeader(kBlockLightList, 1) + lights + obj,
         "Bad data in test.zel: a light list holds a block that is not a light."},
        {"portal of a camera",
         v3 + obj + lights + camera + textures + RoomHeader(kBlockDrawableList, 1) +
             RoomHeader(kBlockPortal, 1) + camera,
         "Problem Reading portal."},
        {"portal mesh without triangle",
         v3 + obj + lights + camera + textures + RoomHeader(kBlockDrawableList, 1) +
             RoomHeader(kBlockPortal, 1) + emptyMesh + std::string(52, '\0'),
         "Bad data in test.zel: mesh without a triangle."},
        {"portal id far too high",
         v3 + obj + lights + camera + textures + RoomHeader(kBlockDrawableList, 1) +
             RoomHeader(kBlockPortal, 1) +
             Bytes(*roomfix::Quad({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, -1, {1, 1, 1})) +
             std::string(48, '\0') + Int(0x7fffffff) + RoomHeader(kBlockEndMarker, 1),
         "Bad data in test.zel: portal id 2147483647 out of range."},
        {"portal list of meshes", v3 + obj + lights + camera + textures + obj,
         "Bad data in test.zel: a portal list holds a block that is neither a portal nor a door "
         "mesh."},
        {"lightmap of an 8-bit image",
         v3 + obj + lights + camera + textures + portals + RoomHeader(kBlockLightmapList, 1) +
             Int(1) + Bytes(Lightmap(2, 2, 1, std::make_unique<Image>(2, 2, 8, 0))),
         "Bad data in test.zel: lightmap image of 8 bits, not 24."},
        {"lightmap list of cameras",
         v3 + obj + lights + camera + textures + portals + RoomHeader(kBlockLightmapList, 1) +
             Int(1) + camera,
         "Bad data in test.zel: a lightmap list holds a block that is not a lightmap."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.bytes), c.text);
    }
}

TEST(RoomFile, TruncatedAndCorruptedRoomsAreRefusedNamingTheFile) {
    roomfix::BoxRoomPlan shape;
    shape.portals = {{1, roomfix::Wall::kPlusX}};
    const std::string good = Bytes(*roomfix::BoxRoom(shape));
    // Every truncation fails cleanly.
    for (std::size_t cut : {std::size_t{4}, std::size_t{9}, std::size_t{30}, good.size() / 3,
                            good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        // Cuts at 4 and 9 fall inside the first two headers, 30 inside the counts of the first
        // mesh, and the last one drops a single byte.
        EXPECT_NE(ErrorOf(good.substr(0, cut)), "");
    }
    // The first mesh's counts and first vertex index, corrupted in place.
    const std::size_t mesh = 8 + 8 + 8;  // room header, list header, mesh header
    // The mesh starts with three 4-byte counts, then 4 vertices of 12 bytes and 4 texture vertices
    // of 8. The first vertex index is thus at 24 + 12 + 48 + 32 = 116 and, after three of those,
    // the first texture vertex index at 128. With 4 vertices the valid indices are 0 to 3, so 4 is
    // the first bad one.
    const struct {
        const char* name;
        std::size_t offset;
        int32_t value;
    } corruptions[] = {
        {"negative vertex count", mesh, -1},
        {"huge vertex count", mesh, 0x7fffffff},
        {"huge triangle count", mesh + 8, 1 << 28},
        {"vertex index past the end", mesh + 12 + 4 * 12 + 4 * 8, 4},
        {"negative texture vertex index", mesh + 12 + 4 * 12 + 4 * 8 + 12, -3},
    };
    for (const auto& c : corruptions) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so one corruption does not hide the next.
        std::string bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        const std::string error = ErrorOf(bytes);
        EXPECT_NE(error.find("test.zel"), std::string::npos) << error;
    }
}
