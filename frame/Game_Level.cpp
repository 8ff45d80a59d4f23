// Loading the level named by the level file name.
#include <exception>

#include "actors/AIHost.h"
#include "core/CAIGameMessages.h"
#include "core/InputFile.h"
#include "core/PathName.h"
#include "core/ZelError.h"
#include "frame/Game.h"
#include "frame/GameRunner.h"
#include "frame/GameStats.h"
#include "frame/GameWindow.h"
#include "frame/KeyTable.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/DisplayManager.h"

int Game::LoadLevel() {
    const std::string name = levelFileName_;
    FreeLevel();
    levelState_ = kLevelLoading;
    try {
        InputFile file(name);
        const std::string extension = PathName(name).GetExtension();
        // Only all-lower or all-upper case passes: "zel" and "ZEL" are accepted, "Zel" is refused.
        if (extension != "zel" && extension != "ZEL" && extension != "lev" && extension != "LEV") {
            throw ZelError("Unknown file extension.");
        }
        gamestats::StartTime = platform::NowMs();
        // The message carries at most the first 255 characters of the name; a name of 300 loses
        // its last 45.
        aiHost_->Send(
            new CAIMissionStart(static_cast<uint32_t>(frameTime_.load()), name.substr(0, 255)));
        levelState_ = kLevelLoaded;
        // Without a start screen play begins at once, provided a runner exists. With one, the
        // screen is shown and play is not started here.
        if (prefs_.startGameHud.empty()) {
            if (GameRunner* runner = GetRunner())
                runner->StartPlay();
        } else if (DisplayManager* display = GetDisplayManager()) {
            display->SetOverlayScreen(prefs_.startGameHud);
        }
        return 1;
    } catch (const std::exception& error) {
        // A failed load ends without a level and returns 0. The state turns idle only after the
        // message box call has returned.
        FreeLevel();
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
        levelState_ = kLevelIdle;
        return 0;
    }
}

void Game::SetupCamera() {
    if (window_)
        window_->SetInput(keyTable_.get());
}

void Game::FreeLevel() {
    level_ = nullptr;
}
