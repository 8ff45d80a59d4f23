/*
 * Hands a room's texture loading to the thread that runs the real-time queue, and lets it happen
 * only while the room's level lives.
 */
#include "world/TextureLoadEvent.h"

#include "platform/Clock.h"
#include "render/RenderHost.h"
#include "render/Renderer.h"
#include "stream/EventQueue.h"
#include "stream/LevelLifetime.h"
#include "world/ZelRoom.h"

TextureLoadEvent::TextureLoadEvent(ZelRoom* room, uint64_t levelSerial, Renderer* renderer,
                                   bool buildShadowMaps)
    : room_(room),
      levelSerial_(levelSerial),
      renderer_(renderer),
      buildShadowMaps_(buildShadowMaps) {}

void TextureLoadEvent::Execute() {
    // The room may be gone by now, so it is touched only inside the callback.
    LevelLifetime::RunIfAlive(levelSerial_, [this] {
        room_->LoadTextures(*renderer_);
        // Shadow maps take their size from the textures, which must therefore be loaded first.
        if (buildShadowMaps_) {
            room_->BuildShadowMapsNow(*renderer_);
        }
    });
}

void TextureLoadEvent::Post(ZelRoom* room, Renderer& renderer, bool buildShadowMaps) {
    RenderHost* host = renderer.GetHost();
    // The serial is read at posting, since the room cannot be asked for it once its level has
    // ended.
    auto event =
        MakeEvent<TextureLoadEvent>(room, room->GetOwnerSerial(), &renderer, buildShadowMaps);
    host->RealTimeQueue().Post(static_cast<int32_t>(platform::NowMs()), std::move(event));
}
