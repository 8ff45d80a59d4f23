// Start of a level: the loading screen, and the load on the level-load thread or inline.
#include <exception>

#include "actors/Hud.h"
#include "core/InputFile.h"
#include "core/PathName.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameWindow.h"
#include "platform/MessageBox.h"
#include "render/Renderer.h"

namespace {

// The screen file named like the level, when it exists; else the BriefingHUD preference.
std::string LoadingScreenFor(const Game& game, const std::string& levelFileName) {
    PathName screen(levelFileName);
    screen.SetExtension("hud");
    try {
        InputFile probe(screen);
        return screen;
    } catch (const std::exception&) {
        return game.Prefs().briefingHud;
    }
}

}  // namespace

void GameRunner::StartLevel(const std::string& levelFileName) {
    Hud* display = game_->GetHud();
    if (Renderer* renderer = game_->Threads().GetWindow()->GetRenderer()) {
        display->DrawLoadingScreen(*renderer);
    }
    game_->Loader().SetLevelFileName(levelFileName);
    const std::string loadingScreen = LoadingScreenFor(*game_, levelFileName);
    if (!loadingScreen.empty()) {
        game_->View().SetupCamera();
        std::thread& loader = game_->Threads().LevelLoadThread();
        if (loader.joinable()) {
            loader.join();
        }
        Game* game = game_;
        loader = std::thread([game] {
            try {
                game->Loader().LoadLevel();
            } catch (const std::exception& error) {
                platform::ShowMessageBox(GameWindow::kTitle, error.what());
            }
        });
        display->ShowMainScreen(loadingScreen);
        display->ShowOverlayScreen("");
        SetState(kRunnerLoading);
        return;
    }
    // Inline on the game thread: play starts here at once, whatever the start screen.
    game_->Loader().LoadLevel();
    if (GetState() != kRunnerPlaying) {
        StartPlay();
    }
}
