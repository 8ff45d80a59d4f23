/*
 * Ties the block type numbers of the world layer to the functions that build their objects from a
 * stream. Registration runs the stream layer's own registration first, then hands over one table
 * of type and maker pairs. Makers come from two templates, according to whether the class's
 * constructor also wants the block version, plus one hand-written function for key-frame
 * sequences.
 */
#include "world/WorldBlockTypes.h"

#include "render/Image.h"
#include "stream/BlockReader.h"
#include "stream/StreamBlockTypes.h"
#include "world/BoneAnim.h"
#include "world/BonesList.h"
#include "world/DoorMesh.h"
#include "world/DrawableList.h"
#include "world/KeyBone.h"
#include "world/Light.h"
#include "world/LightList.h"
#include "world/Lightmap.h"
#include "world/LightmapList.h"
#include "world/MatrixBone.h"
#include "world/MeshSequence.h"
#include "world/NavNodeBlock.h"
#include "world/Portal.h"
#include "world/TextureList.h"
#include "world/TriMesh.h"
#include "world/ZelAnchor.h"
#include "world/ZelCamera.h"
#include "world/ZelRoom.h"

namespace {

// A key-frame sequence is never handed out as such: its skeleton is derived at once.
BlockObject* MakeSkinnedMeshFromSequence(BlockReader& reader, int /*type*/, int /*version*/) {
    // The sequence lives only for this call. The caller gets a BoneAnim, so both
    // kBlockMeshSequence and kBlockBoneAnim blocks come out as that class.
    const MeshSequence sequence(reader);
    return new BoneAnim(sequence);
}

}  // namespace

void RegisterWorldBlockTypes() {
    RegisterStreamBlockTypes();
    // The maker must fit the constructor: ZelRoom takes (reader, version) and so needs
    // MakeBlockWithVersion, while ZelCamera and ZelAnchor take the reader alone.
    static const BlockTypeEntry kTypes[] = {
        {kBlockTriMesh, &MakeBlockWithVersion<TriMesh>},
        {kBlockZelCamera, &MakeBlock<ZelCamera>},
        {kBlockAmbientLight, &MakeBlock<AmbientLight>},
        {kBlockOmniLight, &MakeBlock<OmniLight>},
        {kBlockDirLight, &MakeBlock<DirLight>},
        {kBlockSpotLight, &MakeBlock<SpotLight>},
        {kBlockTextureList, &MakeBlock<TextureList>},
        {kBlockZelRoom, &MakeBlockWithVersion<ZelRoom>},
        {kBlockImage, &MakeBlock<Image>},
        {kBlockMeshSequence, &MakeSkinnedMeshFromSequence},
        {kBlockBoneAnim, &MakeBlockWithVersion<BoneAnim>},
        {kBlockDrawableList, &MakeBlock<DrawableList>},
        {kBlockLightList, &MakeBlock<LightList>},
        {kBlockBonesList, &MakeBlock<BonesList>},
        {kBlockMatrixBone, &MakeBlock<MatrixBone>},
        {kBlockKeyBone, &MakeBlock<KeyBone>},
        {kBlockDoorMesh, &MakeBlockWithVersion<DoorMesh>},
        {kBlockLightmapList, &MakeBlock<LightmapList>},
        {kBlockLightmap, &MakeBlock<Lightmap>},
        {NavNodeBlock::kType, &MakeBlock<NavNodeBlock>},
        {kBlockPortal, &MakeBlock<Portal>},
        {kBlockZelAnchor, &MakeBlock<ZelAnchor>},
    };
    // The count is derived from the array, so a new row needs no other change.
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
