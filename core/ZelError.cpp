/*
 * Leaves storage of the message to std::runtime_error, replacing a null pointer with empty text
 * first.
 */
#include "core/ZelError.h"

ZelError::ZelError(const char* message) : std::runtime_error(message ? message : "") {}

ZelError::ZelError(const std::string& message) : std::runtime_error(message) {}

ZelError::~ZelError() = default;

const char* ZelError::what() const noexcept {
    return std::runtime_error::what();
}
