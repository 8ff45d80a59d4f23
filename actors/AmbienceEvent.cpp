/*
 * Starts a room's ambience only if the level it was made for is still current, which the serial
 * number decides at execution.
 */
#include "actors/AmbienceEvent.h"

#include "actors/ActorContext.h"
#include "actors/RoomAmbience.h"
#include "level/Level.h"
#include "level/Room.h"

void AmbienceEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    const Level* level = game != nullptr ? game->GetLevel() : nullptr;
    if (level == nullptr || level->GetSerial() != levelSerial_)
        return;
    if (const Room* room = level->GetRoom(roomIndex_))
        RoomAmbience::Start(*room);
}
