#pragma once
// Helpers shared by the AI library's tests: a trace sink that keeps every line, a working folder
// of its own with the files a test needs, and a ZelAI bound to a FakeGameHost without its thread.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/Tacmind.h"
#include "ai/frame/AITrace.h"
#include "tests/ai/FakeGameHost.h"
#include "tests/support/InFolder.h"
#include "tests/support/ScopedTempDir.h"

using TestFiles = std::map<std::string, std::string>;

class CollectingTraceSink : public TraceSink {
public:
    void Write(std::string_view text) override {
        std::lock_guard guard(m_lock);
        m_text.append(text);
    }
    std::string Text() const {
        std::lock_guard guard(m_lock);
        return m_text;
    }
    bool Contains(const std::string& piece) const {
        return Text().find(piece) != std::string::npos;
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_text.clear();
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

// Installs a collecting sink for its lifetime.
class ScopedTrace {
public:
    ScopedTrace() : m_sink(std::make_shared<CollectingTraceSink>()) {
        m_previous = AITrace::SetSink(m_sink);
    }
    ~ScopedTrace() { AITrace::SetSink(m_previous); }
    CollectingTraceSink& operator*() const { return *m_sink; }
    CollectingTraceSink* operator->() const { return m_sink.get(); }

private:
    std::shared_ptr<CollectingTraceSink> m_sink;
    std::shared_ptr<TraceSink> m_previous;
};

// A folder holding the given files; the process works in it for the helper's lifetime. Without
// `folder` it is a fresh one, removed afterwards; with it, that existing folder, which outlives
// the helper (a fuzz target writes each input's files over the last one's).
class ScopedWorkDir {
public:
    explicit ScopedWorkDir(const TestFiles& files = TestFiles(),
                           const std::filesystem::path& folder = {}) {
        if (folder.empty()) {
            m_dir = m_temp.emplace("tacmind-test").Path();
        } else {
            m_dir = folder;
        }
        for (const auto& [name, text] : files) {
            std::ofstream(m_dir / name, std::ios::binary | std::ios::trunc) << text;
        }
        m_in.emplace(m_dir);
    }
    const std::filesystem::path& Path() const { return m_dir; }

private:
    std::optional<testsupport::ScopedTempDir> m_temp;
    std::filesystem::path m_dir;
    std::optional<testsupport::InFolder> m_in;
};

// A minimal "AI.rsp" with one speaker and no responses.
inline const char* kMinimalResponses =
    "[Speakers]\nSPEAKERLIST=Speaker1\n[Speaker1]\nSPEAKERSTRING=Command\nSPEAKERID=1\n";

// A ZelAI bound to a FakeGameHost, set up as InitAI does but without the AI thread, so that a
// test drives Control AI and reads the message queue itself.
struct BoundAI {
    static constexpr uint32_t kStartDelayMs = 10;

    explicit BoundAI(const TestFiles& files = TestFiles{{"AI.rsp", kMinimalResponses}},
                     uint32_t startTime = 1000, uint32_t startDelayMs = kStartDelayMs,
                     const std::filesystem::path& folder = {})
        : dir(files, folder) {
        host.SetTime(startTime);
        ai = CreateTacmind(startDelayMs);
        ai->Bind(host.Host(), host.Table(), GameCallbackTable::kEntryCount);
        ai->CreateNameTables();
        ai->BindParts();
    }
    ~BoundAI() {
        ai.reset();
        host.ClearCommands();
    }
    ControlAI& Control() { return ai->GetControlAI(); }

    ScopedWorkDir dir;
    FakeGameHost host;
    std::unique_ptr<ZelAI> ai;
};
