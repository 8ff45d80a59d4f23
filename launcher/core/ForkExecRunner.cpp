#include "launcher/core/ForkExecRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The launcher's environment with the request's variables set.
std::vector<std::string> MergedEnvironment(const ProcessRequest& request) {
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable(*entry);
        bool replaced = false;
        for (const auto& [name, value] : request.environment) {
            replaced = replaced || variable.starts_with(name + "=");
        }
        if (!replaced) {
            merged.push_back(variable);
        }
    }
    for (const auto& [name, value] : request.environment) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool ForkExecRunner::RunAndWait(const ProcessRequest& request) {
    // Everything the child needs is prepared before the fork: after it, the child only calls
    // functions that are safe in a copy of a threaded process.
    std::vector<std::string> argvStrings;
    argvStrings.push_back(request.program);
    argvStrings.insert(argvStrings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<std::string> envStrings = MergedEnvironment(request);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);
    const std::string directory = request.directory;

    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        if (chdir(directory.c_str()) == 0) {
            execve(argv[0], argv.data(), envp.data());
        }
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == 0 && request.started) {
        request.started(static_cast<long>(child));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return got == 0;
}
