#pragma once
// Ends a HUD button's flash: a real-time event that clears the flag the button shares with it.
// A button that is gone by then is left alone.
#include <memory>

#include "stream/Event.h"

class ButtonFlashEndEvent : public Event {
public:
    explicit ButtonFlashEndEvent(std::weak_ptr<bool> flash) : flash_(std::move(flash)) {}

    void Execute() override;

private:
    std::weak_ptr<bool> flash_;
};
