#pragma once
// Builds the room file of one room of a level description: a closed box of textured floor,
// ceiling and walls (cut by its doorways, each framed by the trim texture), its pillars and
// crates, lights, a camera, anchors and one portal per doorway. Surfaces are split into cells of
// a few units so that the per-corner lighting of the game shades them smoothly.
#include <memory>

#include "tools/contentbuilder/LevelLayout.h"
#include "tools/contentbuilder/LevelPlan.h"

class TextureCatalogue;
class ZelRoom;

class RoomBuilder {
public:
    static constexpr float kCell = 4.0f;          // largest side of a surface cell
    static constexpr float kCameraHeight = 4.0f;  // camera above the floor

    explicit RoomBuilder(const TextureCatalogue& textures) : textures_(textures) {}

    // Throws SourceError for a texture the catalogue lacks or a room without a free spot
    // for its camera.
    std::unique_ptr<ZelRoom> Build(const RoomPlan& room, const RoomLayout& layout) const;

private:
    const TextureCatalogue& textures_;
};
