/*
 * Builds box-shaped rooms out of quads and writes them, with level text and images, as files for
 * tests to load. BoxRoom sets up floor, ceiling and four walls, cutting a centred opening where a
 * portal is planned, and the small writers turn such blocks into bytes or files.
 * WriteThreeRoomLevel combines them into a row of linked rooms. Relative paths land in the working
 * directory, so a test has to choose that first.
 */
#include "tests/support/RoomFixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Matrix.h"
#include "core/ZelError.h"
#include "render/Image.h"
#include "render/TgaFile.h"
#include "world/DrawableList.h"
#include "world/LightList.h"
#include "world/LightmapList.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace roomfix {

// The corners run origin, u, u + v, v, and both triangles keep that winding, so the face points
// along u x v: u = (2, 0, 0) with v = (0, 3, 0) faces up. Swapping u and v turns the face round.
std::unique_ptr<TriMesh> Quad(const Vertex3& origin, const Vertex3& u, const Vertex3& v,
                              int texture, const Vertex3& colour) {
    auto mesh = std::make_unique<TriMesh>(4, 4, 2);
    mesh->Vertices() = {origin, origin + u, origin + u + v, origin + v};
    mesh->TextureVertices() = {Vertex2(0, 0), Vertex2(1, 0), Vertex2(1, 1), Vertex2(0, 1)};
    const int32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i) {
        mesh->Triangles()[static_cast<std::size_t>(i)] =
            Triangle(faces[i], faces[i], texture, colour);
    }
    // Normals and bounds are worked out from the corners and triangles, so this comes after both
    // are filled in.
    mesh->ComputeNormals();
    mesh->RecomputeBounds();
    return mesh;
}

namespace {

struct WallFrame {
    Vertex3 origin;
    Vertex3 along;  // unit, horizontal
    float length;
};

// Each wall starts at the corner from which it runs counter-clockwise round the room. For a 10 by
// 6 room, hx is 5 and hy is 3, so the +X wall starts at (5, -3, 0) and runs 6 along +y. The
// default case is the -Y wall.
WallFrame FrameOf(Wall wall, float hx, float hy) {
    switch (wall) {
        case Wall::kPlusX:
            return {{hx, -hy, 0}, {0, 1, 0}, 2 * hy};
        case Wall::kMinusX:
            return {{-hx, hy, 0}, {0, -1, 0}, 2 * hy};
        case Wall::kPlusY:
            return {{hx, hy, 0}, {-1, 0, 0}, 2 * hx};
        default:
            return {{-hx, -hy, 0}, {1, 0, 0}, 2 * hx};
    }
}

// Wall pieces in the wall's own (along, up) coordinates; the normal points into the room
// when `along` runs counter-clockwise seen from above.
void AddWallPiece(DrawableList& list, const WallFrame& f, float a0, float a1, float z0, float z1,
                  int texture, const Vertex3& colour) {
    // A portal as wide as its wall or as high as the room leaves nothing beside or above it; such
    // empty pieces are dropped rather than added as flat triangles.
    if (a1 <= a0 || z1 <= z0) {
        return;
    }
    const Vertex3 up(0, 0, 1);
    // u = up, v = along gives the normal up x along, which points into the room.
    list.Append(Quad(f.origin + f.along * a0 + up * z0, up * (z1 - z0), f.along * (a1 - a0),
                     texture, colour));
}

}  // namespace

std::unique_ptr<ZelRoom> BoxRoom(const BoxRoomPlan& shape) {
    const float hx = shape.sizeX / 2;
    const float hy = shape.sizeY / 2;
    const float h = shape.sizeZ;
    auto objects = std::make_unique<DrawableList>();
    objects->Append(
        Quad({-hx, -hy, 0}, {shape.sizeX, 0, 0}, {0, shape.sizeY, 0}, -1, shape.colour));
    // u and v are swapped against the floor, so the ceiling faces down into the room.
    objects->Append(
        Quad({-hx, -hy, h}, {0, shape.sizeY, 0}, {shape.sizeX, 0, 0}, -1, shape.colour));
    auto portals = std::make_unique<DrawableList>();
    for (Wall wall : {Wall::kPlusX, Wall::kMinusX, Wall::kPlusY, Wall::kMinusY}) {
        const WallFrame f = FrameOf(wall, hx, hy);
        const PortalPlan* portal = nullptr;
        // One opening is cut per wall: if two plans name the same wall, the later one wins.
        for (const PortalPlan& p : shape.portals) {
            if (p.wall == wall)
                portal = &p;
        }
        if (portal == nullptr) {
            AddWallPiece(*objects, f, 0, f.length, 0, h, shape.wallTexture, shape.colour);
            continue;
        }
        // A wall 10 long with a portal 4 wide has its opening from 3 to 7. With portal height 3 in
        // a room 4 high, the pieces are 0 to 3 and 7 to 10 at full height, and 3 to 7 between
        // heights 3 and 4.
        const float a0 = (f.length - shape.portalWidth) / 2;
        const float a1 = a0 + shape.portalWidth;
        AddWallPiece(*objects, f, 0, a0, 0, h, shape.wallTexture, shape.colour);
        AddWallPiece(*objects, f, a1, f.length, 0, h, shape.wallTexture, shape.colour);
        AddWallPiece(*objects, f, a0, a1, shape.portalHeight, h, shape.wallTexture, shape.colour);
        const Vertex3 up(0, 0, 1);
        // The portal's quad fills the opening exactly and faces into the room like the wall around
        // it.
        portals->Append(
            std::make_unique<Portal>(Quad(f.origin + f.along * a0, up * shape.portalHeight,
                                          f.along * shape.portalWidth, -1, shape.colour),
                                     portal->id));
    }
    // Without lights the room still gets a list, an empty one.
    auto lights = std::make_unique<LightList>();
    if (shape.lights) {
        lights->Append(std::make_unique<AmbientLight>(Vertex3(0.25f, 0.25f, 0.25f)));
        lights->Append(std::make_unique<OmniLight>(Vertex3(0.8f, 0.8f, 0.8f), Attenuation{},
                                                   Vertex3(0, 0, h * 0.8f)));
    }
    // The third axis is the cross product of the first two, which keeps the placement a pure
    // rotation. In a room with sizeY 10 and sizeZ 4 the camera is at (0, -4, 2), near the -Y wall
    // at half height.
    const Matrix cameraPlacement(Vertex3(1, 0, 0), Vertex3(0, 0, 1), Vertex3(0, -1, 0),
                                 Vertex3(0, -hy * 0.8f, h * 0.5f));
    auto anchors = std::make_unique<DrawableList>();
    auto anchorMesh = std::make_unique<TriMesh>(3, 0, 1);
    // These corners are fixed and don't scale with the plan: the floor lies under the whole
    // triangle only from 40 by 40 upwards.
    anchorMesh->Vertices() = {{10, 10, 1}, {20, 10, 1}, {10, 20, 1}};
    const int32_t corners[3] = {0, 1, 2};
    anchorMesh->Triangles()[0] = Triangle(corners, corners, -1, Vertex3(1, 1, 1));
    anchors->Append(std::make_unique<ZelAnchor>(std::move(anchorMesh), 1));
    return std::make_unique<ZelRoom>(
        std::move(objects), std::move(lights),
        std::make_unique<ZelCamera>(ZelCamera::kSimpleCam, cameraPlacement),
        std::make_unique<TextureList>(shape.textures), std::move(portals),
        std::make_unique<LightmapList>(), std::move(anchors));
}

std::string BlockBytes(const BlockObject& block) {
    std::ostringstream out(std::ios::binary);
    block.Write(out);
    return out.str();
}

void WriteBlockFile(const std::string& path, const BlockObject& block) {
    std::ofstream out(path, std::ios::binary);
    block.Write(out);
    // A stream that failed to open stays failed through Write, so this one check covers opening as
    // well as write errors seen so far.
    if (!out) {
        throw ZelError("Can't open file for output: " + path);
    }
}

void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteSolidTga(const std::string& path, int width, int height, int red, int green, int blue) {
    Image image(width, height, 24, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red goes in the low byte: (255, 128, 0) packs to 255 + 128 * 256 = 33023. Channels
            // must be 0 to 255, or they spill into the next one.
            image.Pixels().SetPixel(x, y, red | green << 8 | blue << 16);
        }
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    WriteTga(out, image);
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The portals in base are replaced; its sizes, colours and textures apply to all three rooms.
void WriteThreeRoomLevel(const std::string& levelName, const BoxRoomPlan& base) {
    BoxRoomPlan first = base;
    first.portals = {{1, Wall::kPlusX}};
    BoxRoomPlan middle = base;
    middle.portals = {{1, Wall::kMinusX}, {2, Wall::kPlusX}};
    BoxRoomPlan last = base;
    last.portals = {{1, Wall::kMinusX}};
    WriteBlockFile("room1.zel", *BoxRoom(first));
    WriteBlockFile("room2.zel", *BoxRoom(middle));
    WriteBlockFile("room3.zel", *BoxRoom(last));
    // RoomN names the room behind portal N and PortalN the matching portal there: room 2's portal
    // 2 leads to room 3's portal 1, and room 3 points back with Room1=2, Portal1=2. These numbers
    // must agree with the portal ids set above.
    WriteTextFile(levelName,
                  "[Level]\nLevelID=7\nStartRoom=1\nNumRooms=3\n"
                  "[Room1]\nTemplate=room1.zel\nName=First\nRoom1=2\nPortal1=1\n"
                  "[Room2]\nTemplate=room2.zel\nRoom1=1\nPortal1=1\nRoom2=3\nPortal2=1\n"
                  "[Room3]\nTemplate=room3.zel\nRoom1=2\nPortal1=2\n");
}

}  // namespace roomfix
