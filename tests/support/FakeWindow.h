/*
 * Stands in for the system window by keeping two sorts of state. Moves, cursor calls and defaulted
 * messages go into plain public vectors without a lock, for a test to read back. The queue and the
 * quit and wake flags are guarded by lock_, and each change to them signals the waiting
 * GetMessage, so another thread can drive the pump. Dispatch passes a message straight to the
 * handler on the calling thread.
 */
#pragma once
// A platform window without a screen: records what the game asks of it and serves the message
// pump from a queue that other threads may fill.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Window.h"

class FakeWindow : public platform::Window {
public:
    FakeWindow(platform::MessageHandler handler, int clientWidth, int clientHeight)
        : handler_(std::move(handler)), width_(clientWidth), height_(clientHeight) {}

    // Delivers the create message, as the system window does.
    void Start() { Dispatch({platform::kMsgCreate, 0, 0}); }

    bool GetClientRect(platform::Rect& out) const override {
        out = {0, 0, width_, height_};
        return true;
    }
    bool ClientToScreen(int& x, int& y) const override {
        x += screenX_;
        y += screenY_;
        return true;
    }
    void MoveWindow(int x, int y, int width, int height) override {
        moves.push_back({x, y, width, height});
    }
    void ClipCursor(const platform::Rect* rect) override {
        // A null rectangle is recorded as four times -1, so a test can tell it from a real one.
        clips.push_back(rect != nullptr ? *rect : platform::Rect{-1, -1, -1, -1});
    }
    void SetCursorPos(int x, int y) override { cursor.push_back({x, y, 0, 0}); }
    void Destroy() override {
        if (destroyed)
            return;
        // Set before the handler runs, so a handler that calls Destroy again returns at once
        // instead of recursing.
        destroyed = true;
        Dispatch({platform::kMsgDestroy, 0, 0});
    }
    platform::WindowMessage GetMessage(int timeoutMs) override {
        std::unique_lock<std::mutex> hold(lock_);
        pumping = true;
        auto ready = [this] { return quit_ || woken_ || !queue_.empty(); };
        // A negative timeout waits without limit; zero or more gives up after that many
        // milliseconds.
        if (timeoutMs < 0) {
            signal_.wait(hold, ready);
        } else {
            signal_.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
        }
        // Quit goes ahead of messages still queued, and quit_ is never reset, so later calls
        // return it too.
        if (quit_)
            return {platform::kMsgQuit, 0, 0};
        // Several wakes before one call count as one, and a wake that arrives with a queued
        // message is used up together with it.
        woken_ = false;
        // A timeout and a bare wake look the same to the caller: an empty message.
        if (queue_.empty())
            return {};
        platform::WindowMessage message = queue_.front();
        queue_.pop_front();
        return message;
    }
    int64_t Dispatch(const platform::WindowMessage& message) override {
        // lock_ is not held here, so the handler may post, wake or quit without deadlock.
        return handler_(*this, message);
    }
    int64_t DefaultProc(const platform::WindowMessage& message) override {
        defaulted.push_back(message.id);
        if (message.id == platform::kMsgClose)
            Destroy();
        return 0;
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
    void PostCommand(uint32_t command, int64_t lParam) override {
        Post({platform::kMsgCommand, command, lParam});
    }
    std::unique_ptr<platform::GLContext> CreateGLContext(std::string& error) override {
        error = "no GL in this test";
        return nullptr;
    }

    void Post(const platform::WindowMessage& message) {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(message);
        signal_.notify_all();
    }

    std::vector<platform::Rect> moves;
    std::vector<platform::Rect> clips;
    std::vector<platform::Rect> cursor;
    std::vector<uint32_t> defaulted;
    bool destroyed = false;
    // Set once the message pump has asked for its first message.
    std::atomic<bool> pumping{false};

private:
    platform::MessageHandler handler_;
    int width_;
    int height_;
    // Client (5, 7) becomes screen (105, 207); the offset shows up code that mixes the two
    // systems.
    int screenX_ = 100;
    int screenY_ = 200;
    std::mutex lock_;
    std::condition_variable signal_;
    std::deque<platform::WindowMessage> queue_;
    bool quit_ = false;
    bool woken_ = false;
};
