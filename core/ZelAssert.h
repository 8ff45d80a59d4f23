#pragma once
// Reporter of failed run-time checks: a failed check throws ZelError, it never ends the process.

// Throws ZelError "Assertion failure: (<expression>) line: <line> file: <file>".
[[noreturn]] void ReportAssertion(const char* expression, int line, const char* file);

// Checks an expression in every build; a false one is reported with its own text, line and file.
#define ZEL_ASSERT(expression) \
    ((expression) ? static_cast<void>(0) : ReportAssertion(#expression, __LINE__, __FILE__))
