#include "frame/FrameBlockTypes.h"

#include "actors/ActorBlockTypes.h"
#include "frame/FrameEvents.h"
#include "frame/RecordCommandEvent.h"
#include "stream/BlockReader.h"

void RegisterFrameBlockTypes() {
    RegisterActorBlockTypes();
    static const BlockTypeEntry kTypes[] = {
        {RecordCommandEvent::kType, &MakeBlock<RecordCommandEvent>},
        {SpeakTextEvent::kType, &MakeBlock<SpeakTextEvent>},
    };
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
