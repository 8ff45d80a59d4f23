// The AI library's three exported entry points. No exception leaves any of them: the game calls
// them across a C boundary.
#include <cstdint>
#include <exception>
#include <memory>

#include "ai/Tacmind.h"
#include "ai/frame/AITrace.h"
#include "core/CAIMessage.h"
#include "core/GameCallbackTable.h"

#define TACMIND_EXPORT __attribute__((visibility("default")))

extern "C" {

// Creates ZelAI, keeps the game's callbacks and starts the AI thread. Returns the AI handle, or 0
// when the library could not start (for example without "AI.rsp").
TACMIND_EXPORT uintptr_t InitAI(uintptr_t host, const GameCallbackTable* table, int32_t count,
                                int32_t /*reserved*/) {
    if (table == nullptr) {
        return 0;
    }
    try {
        auto ai = CreateTacmind();
        ai->Bind(host, *table, count);
        ai->CreateNameTables();
        ai->BindParts();
        ai->Start();
        return reinterpret_cast<uintptr_t>(ai.release());
    } catch (const std::exception& error) {
        AI_TRACE("InitAI() failed: %s \n", error.what());
    } catch (...) {
        AI_TRACE("InitAI() failed \n");
    }
    return 0;
}

// Takes ownership of a game message and runs Control AI on the caller's thread. Returns the AI
// handle.
TACMIND_EXPORT long ReceiveMessage(uintptr_t handle, CAIMessage* message) {
    std::unique_ptr<CAIMessage> owned(message);
    const auto result = static_cast<long>(handle);
    if (handle == 0) {
        return result;
    }
    auto* ai = reinterpret_cast<ZelAI*>(handle);
    try {
        if (owned) {
            ai->GetControlAI().ReceiveMessage(std::move(owned));
        }
    } catch (const std::exception& error) {
        AI_TRACE("ReceiveMessage() failed: %s \n", error.what());
    } catch (...) {
        AI_TRACE("ReceiveMessage() failed \n");
    }
    return result;
}

// Stops the AI thread and deletes ZelAI. The second argument is not read.
TACMIND_EXPORT void CloseAI(uintptr_t handle, int32_t /*unused*/) {
    if (handle == 0) {
        return;
    }
    try {
        delete reinterpret_cast<ZelAI*>(handle);
    } catch (...) {
        // Nothing may leave the library; the object is gone either way.
    }
}
}
