#pragma once
// The game's side of the link to the AI library: loads the library named by the DLL preference,
// binds its three entry points, hands it every game-to-AI message, turns every command the
// library sends back into a timed event on the game-time queue, keeps the queue of nav-node
// deletions that the library asks for, and closes the library at the end.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "core/GameCallbackTable.h"
#include "core/NavNode.h"
#include "platform/DynamicLibrary.h"

class CAICreateCmd;
class CAIMessage;
class CAIMoveCmd;
class CAIRallyCmd;
class CAICallbackRequest;
class CAIShootCmd;
class CAIStanceCmd;
class CAITalkCmd;
class ActorContext;
class Event;
class LinkContext;
class Room;
class Vertex3;
class WaitEvent;

// The game's callbacks as the library receives them.
GameCallbackTable MakeGameCallbackTable();
// The game behind the host value that the library passes back to every callback; null for none.
LinkContext* ContextOfHost(uintptr_t host);
// Shows a callback's failure on the HUD; the callback then gives its empty result.
void ReportCallbackError(ActorContext* context, const char* callback, const std::exception& error);

// Line of sight at the frame time from the viewer's eye (its position raised by half its
// height) to the point, for a viewer in that room: room geometry hides the point unless the hit
// lies on the target (nearer to the point than the target's width) or beyond the point; with
// flags, characters (1) and destroyable objects (2) other than the two block it. The
// CheckVisible callback; the visibility pass calls it directly.
bool LineOfSight(ActorContext& context, int32_t viewerId, int32_t targetId, const Vertex3& point,
                 int32_t roomIndex, uint32_t flags);

// One nav node that the library asked to delete, not yet erased.
struct PendingNodeDeletion {
    Room* room = nullptr;
    NavNodeIter position;
};

class AIHost {
public:
    // Deletions queued before the game asks the library for leave to erase them.
    static constexpr int kDeletionBatchSize = 50;

    // Test seam: while a sink is set, Send hands every message to it instead of the library
    // (the sink owns it) and the host counts as bound.
    using MessageSink = std::function<void(std::unique_ptr<CAIMessage>)>;

    AIHost() = default;
    AIHost(const AIHost&) = delete;
    AIHost& operator=(const AIHost&) = delete;

    // Loads the library, calls InitAI with this host and the callback table, then binds CloseAI
    // and ReceiveMessage. False at the first step that fails; an InitAI that returns 0 (or
    // throws) means no AI: nothing is bound and every message is deleted unsent.
    bool Load(const std::string& libraryName, LinkContext* context);

    // Hands the message to the library (or the sink), which owns it from then on; without
    // either the message is dropped. Runs on the thread that made the message.
    void Send(std::unique_ptr<CAIMessage> message);
    // Calls CloseAI once, when bound; afterwards no message reaches the library.
    void Close();

    // Replaces the library as the receiver of Send; an empty sink removes it.
    void SetMessageSink(MessageSink sink);
    // Sets the game without loading a library (tests, or a run without AI).
    void SetContext(LinkContext* context) { context_ = context; }

    // True when messages reach a receiver: the library's ReceiveMessage or a sink.
    bool IsBound() const { return receive_ != nullptr || static_cast<bool>(sink_); }
    // True when the library was loaded but its InitAI declined to start (returned 0).
    bool InitDeclined() const { return init_ != nullptr && aiHandle_ == 0; }
    // True while a loaded library receives the messages (not a sink).
    bool HasLibrary() const { return receive_ != nullptr; }
    // True once Close ran: timed callbacks of the library no longer run.
    bool IsClosed() const { return closed_; }
    uintptr_t GetAIHandle() const { return aiHandle_; }
    LinkContext* GetContext() const { return context_; }
    const GameCallbackTable& Callbacks() const { return callbacks_; }
    // The host value the library passes back to every callback.
    uintptr_t HostValue() const { return reinterpret_cast<uintptr_t>(this); }
    static AIHost* FromHostValue(uintptr_t host) { return reinterpret_cast<AIHost*>(host); }

    // --- Command intake (any thread) ---------------------------------------------------------

    // Turns a command into its timed event on the game-time queue and deletes it; kinds the
    // game does not handle are only deleted. Always 0.
    long ReceiveCommand(std::unique_ptr<CAIMessage> command);

    // --- Nav-node deletions ------------------------------------------------------------------

    // Queues the node at that position of the room's nav net; at exactly the batch size the
    // library is sent NPC_DELETE_NODES (on the calling thread).
    void QueueNodeDeletion(Room* room, NavNodeIter position);
    // Game thread: erases every queued node, empties the queue and signals the event that the
    // library's AI thread waits on (also when the queue was empty).
    void FlushNodeDeletions(const std::shared_ptr<WaitEvent>& waitEvent);
    int PendingDeletionCount() const;
    // Called by the nav-node editor after each edit; nothing to do.
    void NotifyNodesEdited() {}

    // Game thread, at a talk command's time with SampledSpeech: plays the two sounds (each when
    // named and readable) one after the other, after whatever still plays on the speech channel.
    void PlaySampledTalk(const std::string& firstSound, const std::string& secondSound,
                         int32_t time);

private:
    void OnMoveCommand(const CAIMoveCmd& command);
    void OnShootCommand(const CAIShootCmd& command);
    void OnStanceCommand(const CAIStanceCmd& command);
    void OnIgnoredCommand(int32_t npcId);
    void OnRallyCommand(const CAIRallyCmd& command);
    void OnRequestCallback(const CAICallbackRequest& request);
    void OnCreateCommand(const CAICreateCmd& command);
    // A HUD line naming the character the game refuses to create, and why.
    void ReportCreateFault(const CAICreateCmd& command, const std::string& cause);
    void OnTalkCommand(const CAITalkCmd& command);
    void OnDeleteNodesCommand(const CAIMessage& command);
    void EraseQueuedNodes(const std::list<PendingNodeDeletion>& batch);
    // Posts an event of the game on its game-time queue.
    void PostGameTime(int32_t time, std::unique_ptr<Event> event);
    // The game clock of now: the window's, or the frame time without a window.
    int32_t Now() const;

    LinkContext* context_ = nullptr;
    platform::DynamicLibrary library_;
    InitAIFunction init_ = nullptr;
    CloseAIFunction close_ = nullptr;
    ReceiveMessageFunction receive_ = nullptr;
    uintptr_t aiHandle_ = 0;
    GameCallbackTable callbacks_ = MakeGameCallbackTable();
    MessageSink sink_;
    std::atomic<bool> closed_{false};

    // Sampled speech: the game time at which the speech channel is free again (game thread).
    int32_t talkFreeAt_ = 0;
    mutable std::mutex deletionLock_;
    std::list<PendingNodeDeletion> pendingDeletions_;
    int pendingCount_ = 0;
};
