#pragma once
// Which levels are alive, for the events that a level's load posts to the game thread
// (texture loads, shadow maps, object additions): such an event carries the serial of its
// level and acts only while that level lives.
#include <cstdint>
#include <functional>

namespace LevelLifetime {

// Serial 0 stands for things that live for the whole run (the game's room-file cache).
inline constexpr uint64_t kWholeRun = 0;

// A new live serial.
uint64_t Open();
// Marks the serial dead; waits until an action running under it has finished. Call before
// freeing what the serial guards.
void Close(uint64_t serial);
bool IsAlive(uint64_t serial);
// Runs the action while the serial is alive, holding it alive meanwhile; false when dead.
bool RunIfAlive(uint64_t serial, const std::function<void()>& action);

}  // namespace LevelLifetime
