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

// Lines that begin with the name of their writer, the owner being a class name as a string
// literal ("CommandAI"): each owner's header wraps these with its own name.
//   AI_ROUTINE_TRACE  "Owner::Routine() " then the text
//   AI_MESSAGE_TRACE  "Owner::Routine(Kind) " then the text, for a routine of several message kinds
//   AI_OWNER_TRACE    "Owner::" then the text, for lines named after something else than a routine
// The _BLOCK forms put an empty line first, which opens a block in the log; the line is still
// written whole.
#define AI_OWNER_TRACE(owner, format, ...) AI_TRACE(owner "::" format __VA_OPT__(, ) __VA_ARGS__)
#define AI_OWNER_BLOCK_TRACE(owner, format, ...) \
    AI_TRACE("\n" owner "::" format __VA_OPT__(, ) __VA_ARGS__)
#define AI_ROUTINE_TRACE(owner, routine, format, ...) \
    AI_OWNER_TRACE(owner, routine "() " format __VA_OPT__(, ) __VA_ARGS__)
#define AI_ROUTINE_BLOCK_TRACE(owner, routine, format, ...) \
    AI_OWNER_BLOCK_TRACE(owner, routine "() " format __VA_OPT__(, ) __VA_ARGS__)
#define AI_MESSAGE_TRACE(owner, routine, kind, format, ...) \
    AI_OWNER_TRACE(owner, routine "(" kind ") " format __VA_OPT__(, ) __VA_ARGS__)
