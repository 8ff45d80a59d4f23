#pragma once
// One kind of content of the run folder: reads its sources under the data folder and writes its
// files. Each later kind of content is one more writer.
#include <filesystem>

class RunFolder;

class ContentWriter {
public:
    virtual ~ContentWriter() = default;
    // Throws ZelError (SourceError for a fault in a source) when the content cannot be made.
    virtual void Write(const std::filesystem::path& data, RunFolder& out) = 0;
};
