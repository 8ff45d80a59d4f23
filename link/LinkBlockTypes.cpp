/*
 * Registers the spoken-text event, so that a stream can make it again, after the actor layer's
 * block types.
 */
#include "link/LinkBlockTypes.h"

#include "actors/ActorBlockTypes.h"
#include "link/LinkEvents.h"
#include "stream/BlockReader.h"

void RegisterLinkBlockTypes() {
    RegisterActorBlockTypes();
    static const BlockTypeEntry kTypes[] = {
        {SpeakTextEvent::kType, &MakeBlock<SpeakTextEvent>},
    };
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
