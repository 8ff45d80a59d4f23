/*
 * Registers the factory through which a recorded event list can be read back from a stream.
 */
#include "stream/StreamBlockTypes.h"

#include "stream/BlockReader.h"
#include "stream/EventList.h"

void RegisterStreamBlockTypes() {
    static const BlockTypeEntry kTypes[] = {
        {kBlockEventList, &MakeBlock<EventList>},
    };
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
