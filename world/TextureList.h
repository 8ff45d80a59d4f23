#pragma once
// The names of the textures a room file's triangles index (block type 9), and the textures
// made from them on the game thread.
#include <string>
#include <vector>

#include "stream/BlockObject.h"

class BlockReader;
class Renderer;
class Texture;

class TextureList : public BlockObject {
public:
    TextureList() = default;
    explicit TextureList(std::vector<std::string> names);
    // Reads the count and the zero-ended names; white space inside a name is dropped.
    explicit TextureList(BlockReader& reader);
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockTextureList; }

    // Makes the textures, in name order, and registers them with the renderer's game, which
    // owns them until it is destroyed. Game thread only.
    void Load(Renderer& renderer);

    int Count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& Names() const { return names_; }
    // The texture at a triangle's texture index, or null when there is none (yet).
    Texture* Get(int index) const;

private:
    std::vector<std::string> names_;
    std::vector<Texture*> textures_;
};
