// Writes the playable run folder from the text sources under data/.
//
//   contentbuilder --data DIR --out DIR [--install FILE[=NAME]]...
//
// --install copies a built program into the run folder (under NAME, or its own file name).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/contentbuilder/ContentBuilder.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: contentbuilder --data DIR --out DIR [--install FILE[=NAME]]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ContentOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string value = argv[++i];
        if (arg == "--data") {
            options.data = value;
        } else if (arg == "--out") {
            options.out = value;
        } else if (arg == "--install") {
            const std::size_t equals = value.find('=');
            ContentOptions::Install install;
            install.source = value.substr(0, equals);
            install.name = equals == std::string::npos ? install.source.filename().string()
                                                       : value.substr(equals + 1);
            options.installs.push_back(install);
        } else {
            return Usage();
        }
    }
    if (options.data.empty() || options.out.empty()) {
        return Usage();
    }
    try {
        ContentBuilder::Build(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "contentbuilder: %s\n", error.what());
        return 1;
    }
    return 0;
}
