#pragma once
// Starts the ambient sound of a room of the level it was made for, on the game thread: for a
// character that the AI library creates from its own thread, which must not reach the sound
// output (it goes before the library's thread ends).
#include <cstdint>

#include "stream/Event.h"

class AmbienceEvent : public Event {
public:
    AmbienceEvent(int roomIndex, uint64_t levelSerial)
        : roomIndex_(roomIndex), levelSerial_(levelSerial) {}
    void Execute() override;

private:
    int roomIndex_;
    uint64_t levelSerial_;
};
