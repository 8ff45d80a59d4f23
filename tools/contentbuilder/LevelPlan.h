#pragma once
// A level as its description in data/levels/ gives it: rooms as boxes in one shared frame
// (z up, units of feet), the doorways that join them, and how they are textured and lit.
#include <string>
#include <vector>

#include "core/Vertex3.h"

// Where a statement of a description stands, for the errors found after parsing.
struct SourcePlace {
    std::string file;
    int line = 0;
};

// The textures of a room's surfaces (names of the texture catalogue).
struct SurfaceTextures {
    std::string walls;
    std::string floor;
    std::string ceiling;
    std::string trim;    // the frame around each doorway
    std::string blocks;  // pillars and crates
};

struct LightPlan {
    enum Kind { kOmni, kSun };
    Kind kind = kOmni;
    Vertex3 vector;  // position of an omni light, direction towards a sun
    Vertex3 colour;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;  // 0: unlimited
};

// A pillar (height 0: from floor to ceiling) or a crate standing on the floor.
struct BlockPlan {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float height = 0.0f;
    SourcePlace place;
};

struct AnchorPlan {
    int id = 0;
    float x = 0, y = 0;
    Vertex3 facing;  // horizontal
    SourcePlace place;
};

// An object of the level's object file standing on the room's floor: a troop or destroyable
// description, and the target id by which missions name it (0: none).
struct ObjectPlan {
    std::string description;
    float x = 0, y = 0;
    int targetId = 0;
    SourcePlace place;
};

struct RoomPlan {
    std::string name;
    std::string file;  // the room file
    SourcePlace place;
    bool hasBox = false;
    Vertex3 min, max;
    SurfaceTextures textures;
    bool hasAmbient = false;
    Vertex3 ambient;
    std::string sound;        // the ambient sound file; empty: none
    float soundRange = 0.0f;  // its range; 0: half the room's width
    std::vector<LightPlan> lights;
    bool hasCamera = false;
    float cameraX = 0, cameraY = 0;
    Vertex3 cameraFacing;
    SourcePlace cameraPlace;
    std::vector<AnchorPlan> anchors;
    std::vector<BlockPlan> blocks;
    std::vector<ObjectPlan> objects;
};

struct DoorPlan {
    // The doorway a door description fits: the default one.
    static constexpr float kDoorWidth = 5.0f;
    static constexpr float kDoorHeight = 8.0f;

    std::string roomA;
    std::string roomB;
    float width = kDoorWidth;
    float height = kDoorHeight;
    bool hasCentre = false;
    float centre = 0.0f;      // along the shared wall, in world coordinates
    std::string description;  // a door description closing the doorway; empty: none
    SourcePlace place;
};

struct LevelPlan {
    SourcePlace place;
    std::string base;  // writes <base>.lev
    int levelId = 0;
    bool isDefault = false;  // also written as default.lev
    std::string startRoom;
    SourcePlace startPlace;
    std::vector<RoomPlan> rooms;
    std::vector<DoorPlan> doors;
};
