/*
 * Registers the lower layers' block types first, then this layer's own table, whose length follows
 * from its entries.
 */
#include "frame/FrameBlockTypes.h"

#include "frame/RecordCommandEvent.h"
#include "link/LinkBlockTypes.h"
#include "stream/BlockReader.h"

void RegisterFrameBlockTypes() {
    RegisterLinkBlockTypes();
    static const BlockTypeEntry kTypes[] = {
        {RecordCommandEvent::kType, &MakeBlock<RecordCommandEvent>},
    };
    RegisterBlockTypes(kTypes, static_cast<int>(sizeof kTypes / sizeof kTypes[0]));
}
