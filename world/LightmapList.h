#pragma once
// The lightmaps of a room file (block type 35), in file order; the list owns them.
#include <memory>
#include <vector>

#include "stream/BlockObject.h"

class BlockReader;
class Lightmap;
class Renderer;

class LightmapList : public BlockObject {
public:
    LightmapList();
    // Reads the count, then that many Lightmap blocks; another block is refused.
    explicit LightmapList(BlockReader& reader);
    LightmapList(const LightmapList&) = delete;
    LightmapList& operator=(const LightmapList&) = delete;
    ~LightmapList() override;

    void Print(std::ostream& out) const override;
    void Write(std::ostream& out) const override;
    int GetType() const override { return kBlockLightmapList; }

    void Append(std::unique_ptr<Lightmap> lightmap);
    // Drops every entry from the list (lightmaps that triangles may still name are kept alive
    // until the list is destroyed) and sets the count to 0.
    void Clear();
    // Game thread only.
    void Upload(Renderer& renderer);
    // The first entry with that lightmap id, or null.
    Lightmap* FindById(int id) const;
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<Lightmap*> entries_;
    std::vector<std::unique_ptr<Lightmap>> owned_;
};
