#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace platform {

std::string DynamicLibrary::ResolveName(const std::string& name) {
    std::string file = name;
    const std::string dll = ".dll";
    if (file.size() >= dll.size()) {
        std::string tail = file.substr(file.size() - dll.size());
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == dll)
            file = file.substr(0, file.size() - dll.size()) + ".so";
    }
    if (file.find('/') == std::string::npos)
        file = "./" + file;
    return file;
}

bool DynamicLibrary::Open(const std::string& name) {
    handle_ = dlopen(ResolveName(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        error_ = reason != nullptr ? reason : "cannot load " + name;
        return false;
    }
    error_.clear();
    return true;
}

void* DynamicLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace platform
