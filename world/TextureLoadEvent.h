#pragma once
// Loads a room file's textures and lightmaps on the game thread (which owns the renderer) for
// a load running on another thread, and then, when asked, builds the room's shadow maps.
// The event acts only while the level it was made for lives.
#include <cstdint>

#include "stream/Event.h"

class Renderer;
class ZelRoom;

class TextureLoadEvent : public Event {
public:
    TextureLoadEvent(ZelRoom* room, uint64_t levelSerial, Renderer* renderer, bool buildShadowMaps);
    void Execute() override;

    // Posts the event on the real-time queue of the renderer's game, due now.
    static void Post(ZelRoom* room, Renderer& renderer, bool buildShadowMaps);

private:
    ZelRoom* room_;
    uint64_t levelSerial_;
    Renderer* renderer_;
    bool buildShadowMaps_;
};
