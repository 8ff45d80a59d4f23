/*
 * Binds an AI library at run time and hands messages over to it together with their ownership.
 * Load sets receive_ last, so a non-null receive_ means that InitAI and all three lookups
 * succeeded; Close clears it again. A command from the library ends in ReceiveCommand, which acts
 * only on an abort and frees every command. Queued node deletions have a lock of their own and do
 * not touch the message path.
 */
#include "actors/AIHost.h"

#include <exception>

#include "core/CAICommands.h"
#include "core/CAIMessage.h"
#include "core/WaitEvent.h"
#include "frame/Game.h"

bool AIHost::Load(const std::string& libraryName, Game* game) {
    game_ = game;
    if (!library_.Open(libraryName))
        return false;
    auto init = reinterpret_cast<InitAIFunction>(library_.Symbol("InitAI"));
    if (init == nullptr)
        return false;
    init_ = init;
    try {
        aiHandle_ = init_(HostValue(), &callbacks_, GameCallbackTable::kEntryCount, 0);
    } catch (...) {
        aiHandle_ = 0;
    }
    // A library that could not start has no AI to talk to.
    if (aiHandle_ == 0)
        return false;
    auto close = reinterpret_cast<CloseAIFunction>(library_.Symbol("CloseAI"));
    if (close == nullptr)
        return false;
    close_ = close;
    auto receive = reinterpret_cast<ReceiveMessageFunction>(library_.Symbol("ReceiveMessage"));
    if (receive == nullptr)
        return false;
    receive_ = receive;
    return true;
}

void AIHost::Send(CAIMessage* message) {
    if (message == nullptr)
        return;
    // A sink takes precedence and owns the message, even when no library is bound.
    if (sink_) {
        sink_(std::unique_ptr<CAIMessage>(message));
        return;
    }
    if (receive_ == nullptr) {
        delete message;
        return;
    }
    receive_(aiHandle_, message);
}

void AIHost::Close() {
    // Both pointers are cleared before the call, so a second Close does nothing and a Send made
    // during CloseAI does not enter the library.
    CloseAIFunction close = close_;
    receive_ = nullptr;
    close_ = nullptr;
    if (close != nullptr && aiHandle_ != 0)
        close(aiHandle_, 0);
}

void AIHost::SetMessageSink(MessageSink sink) {
    sink_ = std::move(sink);
}

long AIHost::ReceiveCommand(CAIMessage* command) {
    std::unique_ptr<CAIMessage> owned(command);
    if (owned && game_ != nullptr && owned->GetType() == NPC_ABORT_GAME)
        game_->SetFatalError(static_cast<const CAIAbortGameCmd&>(*owned).GetText());
    return 0;
}

void AIHost::QueueNodeDeletion(Room* room, NavNodeIter position) {
    std::lock_guard<std::mutex> hold(deletionLock_);
    pendingDeletions_.push_back(PendingNodeDeletion{room, position});
    ++pendingCount_;
}

void AIHost::FlushNodeDeletions(const std::shared_ptr<WaitEvent>& waitEvent) {
    {
        std::lock_guard<std::mutex> hold(deletionLock_);
        pendingDeletions_.clear();
        pendingCount_ = 0;
    }
    // Signalled after the lock is released, so a woken thread can queue or count at once.
    if (waitEvent)
        waitEvent->Set();
}

int AIHost::PendingDeletionCount() const {
    std::lock_guard<std::mutex> hold(deletionLock_);
    return pendingCount_;
}
