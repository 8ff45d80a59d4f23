#pragma once
// Rooms and levels built in code through the world model's own writers: a box room with floor,
// walls, ceiling, lights, a camera, an anchor and portals in its walls, and small levels of
// such rooms side by side along x.
#include <memory>
#include <string>
#include <vector>

#include "core/Vertex3.h"
#include "tests/support/ScopedWorkDir.h"
#include "world/ZelRoom.h"

class BlockObject;
class TriMesh;

namespace roomfix {

enum class Wall { kPlusX, kMinusX, kPlusY, kMinusY };

struct PortalPlan {
    int id;
    Wall wall;
};

struct BoxRoomPlan {
    float sizeX = 200.0f;
    float sizeY = 200.0f;
    float sizeZ = 100.0f;
    Vertex3 colour{0.8f, 0.8f, 0.8f};  // material colour of every face
    int wallTexture = -1;              // texture index of the walls; -1 untextured
    std::vector<std::string> textures;
    bool lights = true;  // an ambient and an omni light
    std::vector<PortalPlan> portals;
    float portalWidth = 60.0f;
    float portalHeight = 80.0f;
};

// A quad from `origin` spanning u and v (normal along u x v), texture coordinates 0..1.
std::unique_ptr<TriMesh> Quad(const Vertex3& origin, const Vertex3& u, const Vertex3& v,
                              int texture, const Vertex3& colour);

// The room's camera stands near the -y wall looking towards +y.
std::unique_ptr<ZelRoom> BoxRoom(const BoxRoomPlan& shape);

// Writes one block to a binary file; throws on failure.
void WriteBlockFile(const std::string& path, const BlockObject& block);
void WriteTextFile(const std::string& path, const std::string& text);
// A 24-bit TGA file of one colour.
void WriteSolidTga(const std::string& path, int width, int height, int red, int green, int blue);
std::string ReadFileBytes(const std::string& path);
std::string BlockBytes(const BlockObject& block);

// Writes room1.zel, room2.zel, room3.zel (joined through portals along x) and `levelName`.
void WriteThreeRoomLevel(const std::string& levelName, const BoxRoomPlan& base);

}  // namespace roomfix
