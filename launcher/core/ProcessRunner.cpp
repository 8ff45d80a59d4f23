/*
 * Fills in the request for starting a program and passes it to the runner, whose result it
 * returns.
 */
#include "launcher/core/ProcessRunner.h"

#include <filesystem>
#include <system_error>
#include <utility>

bool RunAndWait(ProcessRunner& runner, const std::string& program,
                const std::vector<std::string>& arguments, bool maximized,
                std::function<void(long)> started) {
    ProcessRequest request;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(program, error);
    // The path is made absolute because the program gets another working folder, from which a
    // relative path could miss. For "/games/run.exe" that folder is "/games".
    request.program = error ? program : absolute.string();
    request.arguments = arguments;
    request.directory = std::filesystem::path(request.program).parent_path().string();
    if (maximized) {
        request.environment.emplace_back(kMaximizedVariable, "1");
    }
    request.started = std::move(started);
    return runner.RunAndWait(request);
}
