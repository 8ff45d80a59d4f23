#pragma once
// Events that the AI link posts for the library: its timed callbacks, the erasing of the nav
// nodes it asked to delete, and the texts and sounds its characters speak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "stream/Event.h"

class AIHost;
class Sound;
class WaitEvent;

// A timed callback the AI library asked for: function(argument, due time) on the game thread.
class CallbackEvent : public Event {
public:
    using Function = void (*)(void* argument, uint32_t time);

    // With a host, the call is made only while its library is open; the argument stays the
    // library's either way.
    CallbackEvent(Function function, void* argument, const AIHost* host = nullptr)
        : function_(function), argument_(argument), host_(host) {}
    void Execute() override;

private:
    Function function_;
    void* argument_;
    const AIHost* host_;
};

// Erases the queued nav-node deletions and signals the AI's wait handle.
class DeleteNodesEvent : public Event {
public:
    explicit DeleteNodesEvent(std::shared_ptr<WaitEvent> waitHandle)
        : waitHandle_(std::move(waitHandle)) {}
    // An event freed before it ran (the run ended) still signals the wait, so that the AI thread
    // never waits for deletions that will not happen.
    ~DeleteNodesEvent() override;
    void Execute() override;

    const std::shared_ptr<WaitEvent>& GetWaitHandle() const { return waitHandle_; }

private:
    std::shared_ptr<WaitEvent> waitHandle_;
};

// Speaks a text through text-to-speech (type 38).
class SpeakTextEvent : public Event {
public:
    static constexpr int kType = 38;
    // Longest text read back from a stream, in bytes.
    static constexpr std::size_t kMaxText = 4096;

    explicit SpeakTextEvent(std::string text) : text_(std::move(text)) {}
    // Stream constructor: due time, then the text's bytes up to a 0 byte.
    explicit SpeakTextEvent(BlockReader& reader);

    int GetType() const override { return kType; }
    void Write(std::ostream& out) const override;
    void Execute() override;

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
};

// Plays a sound once and gives up the event's hold on it.
class PlaySoundEvent : public Event {
public:
    // The caller has raised the sound's reference count for this event.
    explicit PlaySoundEvent(Sound* sound) : sound_(sound) {}
    void Execute() override;

private:
    Sound* sound_;
};
