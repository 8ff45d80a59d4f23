#pragma once
// The one exception type of the game and the AI library: a message text.
#include <stdexcept>
#include <string>

class ZelError : public std::runtime_error {
public:
    explicit ZelError(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
};
