#include "ai/frame/AITrace.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

// The trace grows for the whole run, so it is written in place; a link standing at its name is
// removed first, so that the trace never overwrites the file the link leads to.
std::FILE* OpenTrace(const std::string& fileName) {
    std::error_code error;
    if (std::filesystem::is_symlink(fileName, error))
        std::filesystem::remove(fileName, error);
    return std::fopen(fileName.c_str(), "w");
}

}  // namespace

FileTraceSink::FileTraceSink(const std::string& fileName) : m_file(OpenTrace(fileName)) {}

FileTraceSink::~FileTraceSink() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

void FileTraceSink::Write(std::string_view text) {
    if (m_file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), m_file);
        std::fflush(m_file);
    }
}

namespace AITrace {
namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<TraceSink>& Sink() {
    static std::shared_ptr<TraceSink> sink;
    return sink;
}

}  // namespace

std::shared_ptr<TraceSink> SetSink(std::shared_ptr<TraceSink> sink) {
    std::lock_guard guard(SinkLock());
    Sink().swap(sink);
    return sink;
}

bool HasSink() {
    std::lock_guard guard(SinkLock());
    return Sink() != nullptr;
}

void WriteV(const char* format, va_list args) {
    std::lock_guard guard(SinkLock());
    if (!Sink()) {
        return;
    }
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        return;
    }
    // Ordinary lines are formatted on the stack; only a long one takes the heap.
    char local[512];
    std::vector<char> heap;
    char* text = local;
    if (static_cast<size_t>(length) >= sizeof(local)) {
        heap.resize(static_cast<size_t>(length) + 1);
        text = heap.data();
    }
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    Sink()->Write(std::string_view(text, static_cast<size_t>(length)));
}

void Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

}  // namespace AITrace
