/*
 * Joins the parts of the assertion message, taking a null expression or file as empty text, and
 * throws it.
 */
#include "core/ZelAssert.h"

#include <string>

#include "core/ZelError.h"

void ReportAssertion(const char* expression, int line, const char* file) {
    std::string text = "Assertion failure: (";
    text += expression ? expression : "";
    text += ") line: ";
    text += std::to_string(line);
    text += " file: ";
    text += file ? file : "";
    throw ZelError(text);
}
