#pragma once
// The player's view of a run: what the world keeps of it (PlayerView: the view location and the
// first-person weapon) and the view camera of the current level, which the window draws from.
//
// Threads: the game thread's.
#include <memory>

#include "actors/PlayerView.h"

class Game;
class ViewCamera;

class GameView : public PlayerView {
public:
    explicit GameView(Game& game);
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    ViewCamera* GetCamera() const { return camera_.get(); }
    // Replaces the view camera and gives the window its input table.
    void SetupCamera();
    // Frees the camera, as the end of a run does before its objects go.
    void FreeCamera();

private:
    Game& game_;
    std::unique_ptr<ViewCamera> camera_;
};
