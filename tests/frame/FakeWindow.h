/*
 * Answers geometry calls from fixed numbers and keeps other calls in public members for tests to
 * inspect. WaitEvent sleeps on a condition variable until a quit, a wake or a queued event is
 * there; the posting methods change that state under the lock and then signal. The recording
 * vectors have no lock, so reading them while another thread still calls the window is a data
 * race.
 */
#pragma once
// A platform window without a screen: records what the game asks of it and serves the event
// pump from a queue that other threads may fill.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"

class FakeWindow : public platform::Window {
public:
    FakeWindow(int clientWidth, int clientHeight) : width_(clientWidth), height_(clientHeight) {}

    bool GetClientRect(platform::Rect& out) const override {
        out = {0, 0, width_, height_};
        return true;
    }
    // Adds the fixed origin: client (5, 7) becomes (105, 207).
    bool ClientToScreen(int& x, int& y) const override {
        x += screenX_;
        y += screenY_;
        return true;
    }
    void MoveWindow(int x, int y, int width, int height) override {
        moves.push_back({x, y, width, height});
    }
    void ClipCursor(const platform::Rect* rect) override {
        // A null rect is stored as four -1 values, so the call still leaves an entry.
        clips.push_back(rect != nullptr ? *rect : platform::Rect{-1, -1, -1, -1});
    }
    void SetCursorPos(int x, int y) override { cursor.push_back({x, y, 0, 0}); }
    void Destroy() override { destroyed = true; }
    // Quit comes before a wake, and a wake before queued events. A negative timeout waits without
    // limit; running out of time gives nullopt.
    std::optional<platform::WindowEvent> WaitEvent(int timeoutMs) override {
        std::unique_lock<std::mutex> hold(lock_);
        pumping = true;
        // Checked before sleeping too, so an event posted earlier is not missed.
        auto ready = [this] { return quit_ || woken_ || !queue_.empty(); };
        if (timeoutMs < 0) {
            signal_.wait(hold, ready);
        } else {
            signal_.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
        }
        // The flag stays set: every later call returns Quit at once, whatever is queued.
        if (quit_)
            return platform::Quit{};
        if (woken_) {
            // Several wakes before one wait merge into a single event.
            woken_ = false;
            return platform::Wake{};
        }
        if (queue_.empty())
            return std::nullopt;
        // Copied first, because pop_front ends the life of the front element.
        platform::WindowEvent event = queue_.front();
        queue_.pop_front();
        return event;
    }
    void PostQuit(int) override {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        signal_.notify_all();
    }
    void Wake() override {
        std::lock_guard<std::mutex> hold(lock_);
        woken_ = true;
        signal_.notify_all();
    }
    void PostCloseRequest() override { Post(platform::CloseRequest{}); }
    void PostSpeechNotification(int64_t message) override {
        Post(platform::SpeechNotification{message});
    }
    std::unique_ptr<platform::GLContext> CreateGLContext(std::string& error) override {
        error = "no GL in this test";
        return nullptr;
    }

    void Post(const platform::WindowEvent& event) {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(event);
        signal_.notify_all();
    }

    std::vector<platform::Rect> moves;
    std::vector<platform::Rect> clips;
    std::vector<platform::Rect> cursor;
    bool destroyed = false;
    // Set once the event pump has asked for its first event.
    std::atomic<bool> pumping{false};

private:
    int width_;
    int height_;
    int screenX_ = 100;
    int screenY_ = 200;
    // Guards queue_, quit_ and woken_.
    std::mutex lock_;
    std::condition_variable signal_;
    std::deque<platform::WindowEvent> queue_;
    bool quit_ = false;
    bool woken_ = false;
};
