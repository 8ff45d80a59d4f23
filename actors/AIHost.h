#pragma once
// The game's side of the link to the AI library: loads the library named by the DLL preference,
// binds its three entry points, hands it every game-to-AI message and closes it at the end.
#include <cstdint>
#include <string>

#include "core/GameCallbackTable.h"
#include "platform/DynamicLibrary.h"

class CAIMessage;
class Game;

class AIHost {
public:
    AIHost() = default;
    AIHost(const AIHost&) = delete;
    AIHost& operator=(const AIHost&) = delete;

    // Loads the library, calls InitAI with this host and the callback table, then binds CloseAI
    // and ReceiveMessage. False at the first step that fails; an InitAI that returns 0 (or
    // throws) means no AI: nothing is bound and every message is deleted unsent.
    bool Load(const std::string& libraryName, Game* game);

    // Hands the message to the library, which owns it from then on; without a bound library
    // the message is deleted.
    void Send(CAIMessage* message);
    // Calls CloseAI once, when bound; afterwards no message reaches the library.
    void Close();

    bool IsBound() const { return receive_ != nullptr; }
    uintptr_t GetAIHandle() const { return aiHandle_; }
    Game* GetGame() const { return game_; }
    const GameCallbackTable& Callbacks() const { return callbacks_; }
    // The host value the library passes back to every callback.
    uintptr_t HostValue() const { return reinterpret_cast<uintptr_t>(this); }
    static AIHost* FromHostValue(uintptr_t host) { return reinterpret_cast<AIHost*>(host); }

private:
    Game* game_ = nullptr;
    platform::DynamicLibrary library_;
    InitAIFunction init_ = nullptr;
    CloseAIFunction close_ = nullptr;
    ReceiveMessageFunction receive_ = nullptr;
    uintptr_t aiHandle_ = 0;
    GameCallbackTable callbacks_{};
};

// The game's callbacks as the library receives them.
GameCallbackTable MakeGameCallbackTable();
