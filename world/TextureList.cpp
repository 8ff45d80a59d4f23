/*
 * Keeps texture names and turns them into textures in two stages: the names come from a caller or
 * a block stream, and Load later makes one texture for each. Both vectors share one order, so a
 * triangle's index picks the name and the texture alike. Write puts out the names in the
 * zero-ended form that the reading constructor takes.
 */
#include "world/TextureList.h"

#include <cctype>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "stream/BlockReader.h"

TextureList::TextureList(std::vector<std::string> names) : names_(std::move(names)) {}

TextureList::TextureList(BlockReader& reader) {
    // A negative count skips both the check and the loop, and leaves an empty list.
    const int count = reader.ReadInt32();
    // Each name takes at least its zero byte.
    if (count > 0) {
        reader.CheckCount(count, 1, "texture name");
    }
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (;;) {
            char c = 0;
            reader.Read(&c, 1);
            if (c == '\0') {
                break;
            }
            if (std::isspace(static_cast<unsigned char>(c)) == 0) {
                name.push_back(c);
            }
        }
        names_.push_back(std::move(name));
    }
}

void TextureList::Print(std::ostream& out) const {
    out << "Texture List:\n";
    for (std::size_t i = 0; i < names_.size(); ++i) {
        out << i << ": " << names_[i] << "\n";
    }
}

void TextureList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockTextureList, 1);
    blockio::WriteInt32(out, static_cast<int32_t>(names_.size()));
    for (const std::string& name : names_) {
        // The extra byte is the terminating zero that c_str guarantees: "wall" takes 5 bytes.
        out.write(name.c_str(), static_cast<std::streamsize>(name.size() + 1));
    }
}

void TextureList::Load(Renderer& renderer) {
    // Drops only the pointers of an earlier load, as the textures belong to the game.
    textures_.clear();
    for (const std::string& name : names_) {
        Texture* texture = nullptr;
        // If the animated texture cannot be made, the same name is tried as a plain file texture
        // below.
        if (name.compare(0, 5, "anim_") == 0) {
            try {
                texture = new AnimatedTexture(renderer, name);
            } catch (const std::exception&) {
                texture = nullptr;
            }
        }
        if (texture == nullptr) {
            texture = new FileTexture(renderer, name, true);
        }
        renderer.KeepTexture(texture);
        textures_.push_back(texture);
    }
}

Texture* TextureList::Get(int index) const {
    // Before Load the vector is empty, so every index gives null, as -1 does at any time.
    if (index < 0 || static_cast<std::size_t>(index) >= textures_.size()) {
        return nullptr;
    }
    return textures_[static_cast<std::size_t>(index)];
}
