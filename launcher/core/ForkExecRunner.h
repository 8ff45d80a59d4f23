#pragma once
// Runs a program with fork and exec: an argument vector (no shell, no command line to split), the
// requested working folder and environment, and a wait for its end.
#include "launcher/core/ProcessRunner.h"

class ForkExecRunner : public ProcessRunner {
public:
    bool RunAndWait(const ProcessRequest& request) override;
};
