#pragma once
// The level of a run: the name of its file, its load (on the level-load thread, or inline on the
// game thread), its state, the roster read with it, the player the game makes itself when no AI
// library places one, and its end. The Game owns it and wires it to the rest of the run.
//
// Threads: LoadLevel runs on the level-load thread or the game thread; the level pointer and the
// roster change under the Game lock; the state is read from any thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "actors/Roster.h"

class CharacterState;
class Game;
class Level;
class Room;

// The level state.
enum LevelState : int32_t {
    kLevelIdle = 1,  // idle, or the last load failed
    kLevelLoading = 2,
    kLevelLoaded = 3,
};

class LevelLoader {
public:
    explicit LevelLoader(Game& game);
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Loads the level named by the level file name; 1 loaded, 0 failed.
    int LoadLevel();
    // Frees the current level; none afterwards.
    void FreeLevel();
    // Makes the player's character at the room's camera from the default roster entry and
    // posts its addition to the room at the current game time.
    void CreateDefaultPlayer(Room& room);

    // The current level; null while none is loaded.
    Level* GetLevel() const { return level_; }
    const std::string& GetLevelFileName() const { return levelFileName_; }
    void SetLevelFileName(const std::string& name) { levelFileName_ = name; }
    LevelState GetLevelState() const { return static_cast<LevelState>(levelState_.load()); }
    void SetLevelState(LevelState state) { levelState_ = state; }

    // Fills the state from the roster read at the current level's load; false, with the state
    // untouched, when the roster has no entry of that name.
    bool FindRosterEntry(const std::string& name, CharacterState& state);

private:
    Game& game_;
    Roster roster_;  // read once per level load; under the Game lock
    Level* level_ = nullptr;
    std::string levelFileName_;
    std::atomic<int32_t> levelState_{kLevelIdle};
};
