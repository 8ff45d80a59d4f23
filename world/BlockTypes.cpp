// The registry of block types: one line per class that a block stream can hold. Every
// subsystem that owns a block class adds its line here (events, animation, nav nodes).
#include "actors/CharacterActions.h"
#include "frame/EventList.h"
#include "frame/FrameEvents.h"
#include "frame/MotionEvents.h"
#include "frame/RecordCommandEvent.h"
#include "world/BlockReader.h"
#include "world/BoneAnim.h"
#include "world/BonesList.h"
#include "world/DoorMesh.h"
#include "world/DrawableList.h"
#include "world/Image.h"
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
    // The sequence is only a local that feeds the derivation: the BoneAnim keeps its own copies of
    // the base pose and the times, and the sequence is destroyed on return. If reading throws, no
    // mesh has been created yet.
    const MeshSequence sequence(reader);
    // The result reports kBlockBoneAnim from GetType, so code that looks for the sequence's own
    // type id will not find it, and writing the object gives a skinned mesh block. The caller owns
    // the returned object.
    return new BoneAnim(sequence);
}

// Each line pairs a type id with a function of one common signature that builds the object from
// the reader. MakeBlockWithVersion serves classes whose constructor also takes the block version,
// such as BoneAnim and DoorMesh; MakeBlock serves those that need the reader alone, such as
// BonesList. An id must match the one the class writes in its header, or its blocks could not be
// read back as the same class. kBlockVertexGroupBone has no line, because those groups are
// replaced before a skeleton is finished.
const BlockTypeEntry kBlockTypes[] = {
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
    {RecordCommandEvent::kType, &MakeBlock<RecordCommandEvent>},
    {kBlockEventList, &MakeBlock<EventList>},
    {InertMotionEvent::kType, &MakeBlock<InertMotionEvent>},
    {AddVelocityEvent::kType, &MakeBlock<AddVelocityEvent>},
    {AddTurnRateEvent::kType, &MakeBlock<AddTurnRateEvent>},
    {AddPitchRateEvent::kType, &MakeBlock<AddPitchRateEvent>},
    {LocationSnapshotEvent::kType, &MakeBlock<LocationSnapshotEvent>},
    {SetObjectVelocityEvent::kType, &MakeBlock<SetObjectVelocityEvent>},
    {SpeakTextEvent::kType, &MakeBlock<SpeakTextEvent>},
    {SetVelocityEvent::kType, &MakeBlock<SetVelocityEvent>},
    {StanceCommandEvent::kType, &MakeBlock<StanceCommandEvent>},
    {MoveCommandEvent::kType, &MakeBlock<MoveCommandEvent>},
    {HitRecoveryEvent::kType, &MakeBlock<HitRecoveryEvent>},
};

}  // namespace

// The count is derived from the array's size, so a new line in the table needs no change here. The
// count pointer is written without a test and must not be null.
const BlockTypeEntry* BlockTypeTable(int* count) {
    *count = static_cast<int>(sizeof kBlockTypes / sizeof kBlockTypes[0]);
    // The table has static storage, so the pointer stays valid for the whole run and the caller
    // must not free it.
    return kBlockTypes;
}
