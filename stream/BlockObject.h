#pragma once
// Root of every persistent block, event and world object of the game program.
//
// A block on a stream is: int32 type id, int32 version, then the fields its class writes.
// Type 2 is the end marker that closes every list of blocks.
#include <cstdint>
#include <ostream>

#include "core/BBox.h"

// What a block is, so that readers can check the sub-blocks they receive.
enum BlockCategory : int {
    kCategoryEvent = 0,
    kCategoryDrawable = 1,
    kCategoryLight = 2,
    kCategoryOther = 3,
    kCategoryBone = 4,
    kCategoryLightmap = 5,
};

// Block type ids that several readers test for.
enum BlockTypeId : int {
    kBlockEndMarker = 2,
    kBlockTriMesh = 3,
    kBlockZelCamera = 4,
    kBlockAmbientLight = 5,
    kBlockOmniLight = 6,
    kBlockDirLight = 7,
    kBlockSpotLight = 8,
    kBlockTextureList = 9,
    kBlockZelRoom = 10,
    kBlockUnrecordedEvent = 17,
    kBlockImage = 19,
    kBlockMeshSequence = 20,
    kBlockBoneAnim = 21,
    kBlockDrawableList = 22,
    kBlockEventList = 23,
    kBlockLightList = 24,
    kBlockDoorMesh = 30,
    kBlockLightmapList = 35,
    kBlockLightmap = 36,
    kBlockPortal = 49,
    kBlockZelAnchor = 55,
};

class BlockObject {
public:
    BlockObject() = default;
    BlockObject(const BlockObject&) = default;
    BlockObject& operator=(const BlockObject&) = default;
    virtual ~BlockObject() = default;

    // Readable dump of the block.
    virtual void Print(std::ostream& out) const = 0;
    // Binary form: header, then payload.
    virtual void Write(std::ostream& out) const = 0;
    virtual int GetType() const = 0;

    const BBox* GetBounds() const { return &bounds_; }
    BBox* GetBounds() { return &bounds_; }

    virtual int GetCategory() const { return kCategoryOther; }

protected:
    BBox bounds_;  // starts as the empty box
};

// Little-endian writers shared by every block's Write.
namespace blockio {

void WriteInt32(std::ostream& out, int32_t value);
void WriteFloat(std::ostream& out, float value);
void WriteHeader(std::ostream& out, int type, int version);
// The end marker [2][1] that closes a list of blocks.
void WriteEndMarker(std::ostream& out);

}  // namespace blockio
