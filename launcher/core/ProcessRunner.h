#pragma once
// Starts a program and waits for it to end. The launcher starts the game through this interface,
// so tests can run it against a recording fake.
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ProcessRequest {
    std::string program;                 // path of the program file
    std::vector<std::string> arguments;  // after the program name, passed as they are
    std::string directory;               // the working folder of the program
    // Variables added to (or replacing those of) the launcher's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Told the process id once the program runs, before the wait.
    std::function<void(long)> started;
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts the program and waits for it without time limit; false when it could not start.
    virtual bool RunAndWait(const ProcessRequest& request) = 0;
};

// The environment variable that asks the game to open its window maximised.
inline constexpr const char* kMaximizedVariable = "ZEL_WINDOW_MAXIMIZED";

// Starts 'program' in its own folder with the arguments and waits for it to end; 'maximized' asks
// the game for a maximised window. False when it could not be started.
bool RunAndWait(ProcessRunner& runner, const std::string& program,
                const std::vector<std::string>& arguments, bool maximized,
                std::function<void(long)> started = {});
