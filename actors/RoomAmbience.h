#pragma once
// The rooms' ambient sounds: each room takes the sound its level file names from the sound
// manager when the level loads, and the sound loops at the room's ambient point whenever a
// troop is placed in the room, the player is added to it or crosses into it, or the AI library
// creates a character there. Starting it again restarts it on its one instance.
//
// Taken on the level-load thread; started from the level-load thread and the game thread (the
// sound manager keeps its records under the mixer's lock). The AI library's thread never starts
// one itself: it posts an AmbienceEvent.
class Level;
class Room;
class SoundManager;

class RoomAmbience {
public:
    // Loops, keeps its channel, and takes the quietest channel when none is free.
    static constexpr int kFlags = 0x1C;

    // Gives every room of the level its ambient sound (one instance); without a manager, or
    // for a file that cannot be played, the room stays silent.
    static void TakeSounds(Level& level, SoundManager* manager);
    // Starts the room's ambient sound at its point, panned by the listener; nothing without one.
    static void Start(const Room& room);
    // Ends every playing instance of the room's ambient sound.
    static void Stop(const Room& room);
};
