#pragma once
// Writes the whole run folder from the data folder: the copied ini files, the generated
// textures and the levels, plus the programs it is told to install, then puts the folder in
// place in one step. A new kind of content is one more ContentWriter in Build's list, reading
// its own sources under the data folder.
#include <filesystem>
#include <string>
#include <vector>

struct ContentOptions {
    std::filesystem::path data;  // the data/ folder of the sources
    std::filesystem::path out;   // the run folder to (re)write
    struct Install {
        std::filesystem::path source;
        std::string name;  // its name in the run folder
    };
    std::vector<Install> installs;
};

class ContentBuilder {
public:
    // The file the builder writes last; the build system depends on it.
    static constexpr const char* kStampName = ".content-built";

    // Throws ZelError (SourceError for a fault in a source); the run folder is then unchanged.
    static void Build(const ContentOptions& options);
};
