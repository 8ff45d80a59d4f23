#pragma once
// What the frame needs of the half of the library that runs on the AI thread. Command AI
// implements it; ZelAI owns the implementation it is given and calls it from the AI thread (the
// loop), from InitAI (Bind) and from the state save and load.
#include <functional>
#include <istream>
#include <ostream>

class ZelAI;

class CommandSide {
public:
    virtual ~CommandSide() = default;

    // Called once, after Control AI is bound.
    virtual void Bind(ZelAI& owner) = 0;
    // One turn of the AI thread's loop.
    virtual void CmdAILoop() = 0;
    // The state record of the AI state file. Reading it changes nothing: the action it answers
    // puts the record in place, which the state load does once the whole file has been read.
    virtual void Save(std::ostream& out) const = 0;
    [[nodiscard]] virtual std::function<void()> ReadState(std::istream& in) = 0;
    // Reads the record and puts it in place.
    void Load(std::istream& in) { ReadState(in)(); }
};
