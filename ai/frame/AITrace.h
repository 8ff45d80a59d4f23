#pragma once
// The AI library's trace log: one process-wide sink that every trace line goes to, written whole
// under a lock so that lines of the two AI threads interleave only between lines.
//
// The debug build (ZEL_DEBUG_TRACE) has the AI thread open "aiDEBUG.TXT" as the sink; other builds
// do so only when TACMIND_TRACE=1, and else open nothing, so lines are dropped. Tests install a
// sink of their own. A line written while no sink is installed is dropped.
#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // One whole formatted line (its own line ends included).
    virtual void Write(std::string_view text) = 0;
};

// Writes to a file opened in text mode; an existing file is emptied.
class FileTraceSink : public TraceSink {
public:
    explicit FileTraceSink(const std::string& fileName);
    ~FileTraceSink() override;
    bool IsOpen() const { return m_file != nullptr; }
    void Write(std::string_view text) override;

private:
    std::FILE* m_file;
};

namespace AITrace {

// Installs the sink (null removes it); returns the sink it replaced.
std::shared_ptr<TraceSink> SetSink(std::shared_ptr<TraceSink> sink);
bool HasSink();

// Formats one trace line; checked like printf at compile time.
void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The trace log's name in the working directory.
inline constexpr const char* kLogFileName = "aiDEBUG.TXT";

}  // namespace AITrace

// The trace statement of the AI library.
#define AI_TRACE(...) AITrace::Write(__VA_ARGS__)
