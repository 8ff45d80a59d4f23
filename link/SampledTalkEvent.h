#pragma once
// The sampled speech of a talk command, at the command's time on the game thread: its sounds
// come from the sound output, which the AI library's thread must not reach (the output goes
// before that thread ends).
#include <string>

#include "stream/Event.h"

class AIHost;

class SampledTalkEvent : public Event {
public:
    SampledTalkEvent(AIHost& host, std::string firstSound, std::string secondSound)
        : host_(host), firstSound_(std::move(firstSound)), secondSound_(std::move(secondSound)) {}
    void Execute() override;

private:
    AIHost& host_;
    std::string firstSound_;
    std::string secondSound_;
};
