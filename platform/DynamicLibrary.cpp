#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#include "platform/ElfImage.h"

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
    const std::string file = ResolveName(name);
    // Looked at before the loader sees it: a FIFO would block the loader, a truncated library
    // would kill the process when a page past its end is touched.
    const std::string problem = ElfFileProblem(file);
    if (!problem.empty()) {
        error_ = file + ": " + problem;
        return false;
    }
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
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
