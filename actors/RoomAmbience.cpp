/*
 * Resolves the sound file name held by each room into a sound pointer, then plays or stops that
 * sound on request; a room whose pointer is null is skipped.
 */
#include "actors/RoomAmbience.h"

#include "level/Level.h"
#include "level/Room.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"

void RoomAmbience::TakeSounds(Level& level, SoundManager* manager) {
    // Room numbers are 1-based, so the last index equals the room count.
    for (int index = 1; index <= level.GetRoomCount(); ++index) {
        Room* room = level.GetRoom(index);
        if (room != nullptr)
            room->SetAmbientSound(SoundManager::GetSound(manager, room->GetAmbientSound().name, 1));
    }
}

void RoomAmbience::Start(const Room& room) {
    const AmbientSoundSettings& ambient = room.GetAmbientSound();
    if (ambient.sound != nullptr)
        ambient.sound->PlayAt(ambient.position, kFlags, true, static_cast<double>(ambient.range));
}

void RoomAmbience::Stop(const Room& room) {
    if (Sound* sound = room.GetAmbientSound().sound)
        sound->Stop();
}
