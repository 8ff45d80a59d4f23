#pragma once
// The one exception type of the game and the AI library: a message text.
#include <stdexcept>
#include <string>

class ZelError : public std::runtime_error {
public:
    explicit ZelError(const char* message);
    explicit ZelError(const std::string& message);
    ZelError(const ZelError& other) = default;
    ZelError& operator=(const ZelError& other) = default;
    ~ZelError() override;

    const char* what() const noexcept override;
    std::string Message() const { return what(); }
};
