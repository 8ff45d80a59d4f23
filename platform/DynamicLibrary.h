#pragma once
// A shared library loaded at run time. A name ending in ".dll" loads the same name ending in
// ".so"; a name without a directory is looked up in the working directory only, never on the
// system's library path.
#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    // The library stays loaded for the rest of the run: its threads may outlive this object.
    ~DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // False (with the reason in Error) when the library cannot be loaded.
    bool Open(const std::string& name);
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The file that Open loads for a name.
    static std::string ResolveName(const std::string& name);

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace platform
