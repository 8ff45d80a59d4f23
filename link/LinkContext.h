#pragma once
// What the AI link needs of the game beyond what world objects need: the AI host itself, the
// fatal-error flag that the library's abort raises, and the spoken answers of its talk
// commands (the window's game clock that the library reads is the context's Clock()). The Game
// implements it; every event that the link posts carries it as its owner.
//
// Threads: as ActorContext's; the host, the flag and the clock are read from the AI thread too.
#include <string>

#include "actors/ActorContext.h"

class AIHost;
class TextToSpeech;

class LinkContext : public ActorContext {
public:
    // The run's link to the AI library; null before the game makes it.
    virtual AIHost* GetAIHost() const = 0;
    // Ends the run with a fatal error (quit flag 2) and keeps its text for the message box.
    virtual void SetFatalError(const std::string& text) = 0;
    // Spoken answers; null when text-to-speech could not be had.
    virtual TextToSpeech* GetTextToSpeech() const = 0;
};

// The context an event of the link runs in: every owner of a game's events is its LinkContext.
inline LinkContext* LinkContextOf(const Event& event) {
    return static_cast<LinkContext*>(ContextOf(event));
}
