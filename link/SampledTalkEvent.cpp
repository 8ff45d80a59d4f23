/*
 * Passes both sound names and the due time to the host.
 */
#include "link/SampledTalkEvent.h"

#include "link/AIHost.h"

void SampledTalkEvent::Execute() {
    host_.PlaySampledTalk(firstSound_, secondSound_, GetDueTime());
}
