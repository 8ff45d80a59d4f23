// Entry of the game program: the level file name from the command line, then the Game.
#include <exception>
#include <memory>
#include <string>

#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace {

constexpr std::size_t kMaxLevelName = 255;

// The whole command line is the name; a leading double quote takes the first and the last
// character off. Empty: "default.lev". Longer names are cut to 255 characters.
std::string LevelFileName(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    if (!line.empty() && line.front() == '"') {
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    }
    if (line.empty())
        return "default.lev";
    return line.substr(0, kMaxLevelName);
}

}  // namespace

// The system's window and desktop-bus libraries keep a few allocations until the process ends;
// leak checks of sanitizer builds leave them out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}

int main(int argc, char** argv) {
    std::unique_ptr<Game> game;
    try {
        game = std::make_unique<Game>();
        if (game->Init(LevelFileName(argc, argv)))
            game->Run();
        game.reset();
    } catch (const std::exception& error) {
        game.reset();
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
    }
    platform::ShutdownSystem();
    return 0;
}
