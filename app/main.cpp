// Entry of the game program: the level file name from the command line, then the Game.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "frame/CommandLine.h"
#include "frame/Game.h"
#include "frame/GameWindow.h"
#include "platform/MessageBox.h"
#include "platform/StopSignals.h"
#include "platform/Window.h"

namespace {

// The program's arguments joined as one command line.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

// The system's window and desktop-bus libraries, the software GL driver (the state it makes
// for the HUD's text bitmaps) and the speech decoder's library (the searches it switches
// between for a phrase's confidence) keep a few allocations until the process ends; leak checks
// of sanitizer builds leave them out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\nleak:swrast_dri.so\nleak:libsphinxbase.so\n";
}

int main(int argc, char** argv) {
    // Before the first thread: every thread of the program leaves the two signals to it.
    platform::StopSignals stopSignals;
    // Until the game runs, and again once it is closing, nothing is left to close in order: a
    // signal ends the process at once, whatever a start-up read or the shutdown waits on.
    const auto endAtOnce = [] { std::_Exit(0); };
    stopSignals.SetHandler(endAtOnce);
    std::unique_ptr<Game> game;
    try {
        game = std::make_unique<Game>();
        GameThreads& threads = game->Threads();
        if (threads.Init(LevelFileNameFromCommandLine(CommandLine(argc, argv)))) {
            // SIGTERM and SIGINT close the game as the window's close request does.
            stopSignals.SetHandler([&threads] { threads.RequestClose(); });
            threads.Run();
        }
        stopSignals.SetHandler(endAtOnce);
        game.reset();
    } catch (const std::exception& error) {
        stopSignals.SetHandler(endAtOnce);
        game.reset();
        platform::ShowMessageBox(GameWindow::kTitle, error.what());
    }
    stopSignals.SetHandler({});
    platform::ShutdownSystem();
    return 0;
}
