#pragma once
// What a room knows of the objects that stand in it: it draws them with its geometry. The game's
// world objects are the only kind (WorldObject derives from it); the room holds them without
// owning them.
#include "stream/BlockObject.h"

class Renderer;

class RoomObject : public BlockObject {
public:
    // Draws the object at the renderer's frame time.
    virtual void Draw(Renderer& renderer, int flags) = 0;

protected:
    RoomObject() = default;
};
