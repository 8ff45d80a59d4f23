/*
 * Holds the lightmaps in two vectors: `entries_` is what writing, uploading and searching see,
 * while `owned_` keeps the objects alive. Append fills both and Clear empties only the first.
 */
#include "world/LightmapList.h"

#include "stream/BlockReader.h"
#include "world/Lightmap.h"

LightmapList::LightmapList() = default;

LightmapList::LightmapList(BlockReader& reader) {
    // Checked before the loop against a minimum of 46 for each entry.
    const int count = reader.ReadInt32();
    // A Lightmap block takes at least its header, three ints and an image header.
    reader.CheckCount(count, 8 + 12 + 8 + 18, "lightmap");
    for (int i = 0; i < count; ++i) {
        BlockObject* block = reader.ReadObject();
        auto* lightmap = dynamic_cast<Lightmap*>(block);
        if (lightmap == nullptr) {
            // Nothing owns the block yet, so it is freed before Fail throws.
            delete block;
            reader.Fail("a lightmap list holds a block that is not a lightmap");
        }
        Append(std::unique_ptr<Lightmap>(lightmap));
    }
}

LightmapList::~LightmapList() = default;

void LightmapList::Print(std::ostream&) const {}

void LightmapList::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kBlockLightmapList, 1);
    blockio::WriteInt32(out, static_cast<int32_t>(entries_.size()));
    for (const Lightmap* lightmap : entries_) {
        lightmap->Write(out);
    }
}

void LightmapList::Append(std::unique_ptr<Lightmap> lightmap) {
    entries_.push_back(lightmap.get());
    owned_.push_back(std::move(lightmap));
}

void LightmapList::Clear() {
    // Pointers handed out earlier by FindById stay valid, because `owned_` is left alone; the
    // searches that follow return null.
    entries_.clear();
}

void LightmapList::Upload(Renderer& renderer) {
    for (Lightmap* lightmap : entries_) {
        lightmap->Upload(renderer);
    }
}

Lightmap* LightmapList::FindById(int id) const {
    for (Lightmap* lightmap : entries_) {
        // With duplicate ids the earliest appended lightmap wins.
        if (lightmap->GetLightmapId() == id) {
            return lightmap;
        }
    }
    return nullptr;
}
