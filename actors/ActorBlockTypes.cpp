/*
 * Hands RegisterBlockTypes a table that pairs each motion or action event's type code with the
 * MakeBlock function of the same class, after the world layer's types are in.
 */
#include "actors/ActorBlockTypes.h"

#include "actors/CharacterActions.h"
#include "actors/MotionEvents.h"
#include "stream/BlockReader.h"
#include "world/WorldBlockTypes.h"

void RegisterActorBlockTypes() {
    RegisterWorldBlockTypes();
    // A row must name the same class twice; the static table outlives the call.
    static const BlockTypeEntry kTypes[] = {
        {InertMotionEvent::kType, &MakeBlock<InertMotionEvent>},
        {AddVelocityEvent::kType, &MakeBlock<AddVelocityEvent>},
        {AddTurnRateEvent::kType, &MakeBlock<AddTurnRateEvent>},
        {AddPitchRateEvent::kType, &MakeBlock<AddPitchRateEvent>},
        {LocationSnapshotEvent::kType, &MakeBlock<LocationSnapshotEvent>},
        {SetObjectVelocityEvent::kType, &MakeBlock<SetObjectVelocityEvent>},
        {SetVelocityEvent::kType, &MakeBlock<SetVelocityEvent>},
        {StanceCommandEvent::kType, &MakeBlock<StanceCommandEvent>},
        {MoveCommandEvent::kType, &MakeBlock<MoveCommandEvent>},
        {HitRecoveryEvent::kType, &MakeBlock<HitRecoveryEvent>},
    };
    // The count follows the array, so a new row needs no change here.
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
