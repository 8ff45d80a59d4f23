#include "link/AIHost.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include "actors/AmbienceEvent.h"
#include "actors/Character.h"
#include "actors/CharacterActions.h"
#include "actors/HeldWeapon.h"
#include "actors/ObjDesc.h"
#include "actors/ObjectEvents.h"
#include "actors/Roster.h"
#include "actors/TroopDesc.h"
#include "actors/WeaponDesc.h"
#include "actors/WorldObject.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"
#include "core/CAIMessage.h"
#include "core/CharacterState.h"
#include "core/WaitEvent.h"
#include "level/Level.h"
#include "level/Room.h"
#include "link/LinkContext.h"
#include "link/LinkEvents.h"
#include "link/SampledTalkEvent.h"
#include "nav/NavNet.h"
#include "sound/Sound.h"
#include "sound/SoundManager.h"

namespace {

// A shot later than this after now is dropped.
constexpr int32_t kShotHorizonMs = 1000;
// Sampled speech that finds the channel busy starts this long after it is free.
constexpr int32_t kTalkPauseMs = 500;

// The live character with the id, or null (the caller holds the Game lock).
Character* FindCharacter(ActorContext& context, int32_t id) {
    WorldObject* object = context.Objects().FindObject(id);
    if (object == nullptr || object->GetType() != Character::kType)
        return nullptr;
    return static_cast<Character*>(object);
}

// Length in ms of the weapon's fire animation of its current mode; 0 when it has none.
int32_t FireAnimLength(const HeldWeapon& weapon) {
    const WeaponDesc* desc = weapon.GetDescription();
    if (desc == nullptr)
        return 0;
    char name[16];
    std::snprintf(name, sizeof(name), "F%d", static_cast<int>(weapon.GetMode()));
    return desc->GetAnimLength(desc->AnimTypeFromName(name));
}

}  // namespace

bool AIHost::Load(const std::string& libraryName, LinkContext* context) {
    context_ = context;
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

void AIHost::Send(std::unique_ptr<CAIMessage> message) {
    if (message == nullptr)
        return;
    if (sink_) {
        sink_(std::move(message));
        return;
    }
    // The library owns what it receives.
    if (receive_ != nullptr)
        receive_(aiHandle_, message.release());
}

void AIHost::Close() {
    closed_ = true;
    CloseAIFunction close = close_;
    receive_ = nullptr;
    close_ = nullptr;
    if (close != nullptr && aiHandle_ != 0)
        close(aiHandle_, 0);
}

void AIHost::SetMessageSink(MessageSink sink) {
    sink_ = std::move(sink);
}

int32_t AIHost::Now() const {
    return context_ != nullptr ? context_->Clock().GameTimeNow() : 0;
}

// --- Command intake -----------------------------------------------------------------------------

long AIHost::ReceiveCommand(std::unique_ptr<CAIMessage> owned) {
    if (!owned || context_ == nullptr)
        return 0;
    switch (owned->GetType()) {
        case NPC_MOVE_CMD:
            OnMoveCommand(static_cast<const CAIMoveCmd&>(*owned));
            break;
        case NPC_SHOOT_CMD:
            OnShootCommand(static_cast<const CAIShootCmd&>(*owned));
            break;
        case NPC_STANCE_CMD:
            OnStanceCommand(static_cast<const CAIStanceCmd&>(*owned));
            break;
        case NPC_FOLLOW_CMD:
            OnIgnoredCommand(static_cast<const CAIFollowCmd&>(*owned).GetNPCID());
            break;
        case NPC_RALLY_CMD:
            OnRallyCommand(static_cast<const CAIRallyCmd&>(*owned));
            break;
        case NPC_REQUEST_CALLBACK:
            OnRequestCallback(static_cast<const CAICallbackRequest&>(*owned));
            break;
        case NPC_CREATE_CMD:
            OnCreateCommand(static_cast<const CAICreateCmd&>(*owned));
            break;
        case NPC_TALK_CMD:
            OnTalkCommand(static_cast<const CAITalkCmd&>(*owned));
            break;
        case NPC_DELETE_NODES_CMD:
            OnDeleteNodesCommand(*owned);
            break;
        case NPC_ABORT_GAME:
            context_->SetFatalError(static_cast<const CAIAbortGameCmd&>(*owned).GetText());
            break;
        default:
            break;  // not the game's: only deleted
    }
    return 0;
}

void AIHost::PostGameTime(int32_t time, std::unique_ptr<Event> event) {
    context_->GameTimeQueue().Post(time, std::move(event));
}

void AIHost::OnMoveCommand(const CAIMoveCmd& command) {
    std::lock_guard<std::recursive_mutex> hold(context_->Lock());
    Character* character = FindCharacter(*context_, command.GetNPCID());
    if (character == nullptr)
        return;
    PostGameTime(
        static_cast<int32_t>(command.GetTime()),
        MakeEvent<MoveCommandEvent>(*character, command.GetDestination(), command.GetMoveCode()));
}

void AIHost::OnStanceCommand(const CAIStanceCmd& command) {
    std::lock_guard<std::recursive_mutex> hold(context_->Lock());
    Character* character = FindCharacter(*context_, command.GetNPCID());
    if (character == nullptr)
        return;
    PostGameTime(static_cast<int32_t>(command.GetTime()),
                 MakeEvent<StanceCommandEvent>(*character, command.GetStance()));
}

void AIHost::OnShootCommand(const CAIShootCmd& command) {
    const int32_t now = Now();
    std::lock_guard<std::recursive_mutex> hold(context_->Lock());
    Character* shooter = FindCharacter(*context_, command.GetNPCID());
    if (shooter == nullptr || shooter->GetWeapon() == nullptr)
        return;
    const int32_t fireAnim = FireAnimLength(*shooter->GetWeapon());
    int32_t time = 0;
    {
        // This runs on the AI thread too: the state changes under the character's own lock,
        // as the game thread's changes do.
        std::lock_guard<std::mutex> state(shooter->SharedLock());
        CharacterState& changed = shooter->GetState();
        time =
            std::max(static_cast<int32_t>(command.GetTime()), changed.GetLastShotTime() + fireAnim);
        if (time >= now + kShotHorizonMs)
            return;
        changed.SetLastShotTime(time);
    }
    PostGameTime(time, MakeEvent<ShootCommandEvent>(command.GetNPCID(), command.GetTargetID()));
}

void AIHost::OnIgnoredCommand(int32_t npcId) {
    std::lock_guard<std::recursive_mutex> hold(context_->Lock());
    (void)context_->Objects().FindObject(npcId);
}

void AIHost::OnRallyCommand(const CAIRallyCmd& command) {
    PostGameTime(static_cast<int32_t>(command.GetTime()),
                 MakeEvent<RallyEvent>(command.GetNPCID(), command.GetRalliedID()));
}

void AIHost::OnRequestCallback(const CAICallbackRequest& request) {
    // A callback due after the library was closed is not called.
    PostGameTime(static_cast<int32_t>(request.GetFireTime()),
                 MakeEvent<CallbackEvent>(request.GetCallback(), request.GetArgument(), this));
}

void AIHost::OnCreateCommand(const CAICreateCmd& command) {
    if (context_->GetLevel() == nullptr)
        return;
    const int32_t time = command.GetTime() != 0 ? static_cast<int32_t>(command.GetTime()) : Now();

    CharacterState state;
    if (!context_->FindRosterEntry(command.GetCallSign(), state))
        state.SetModelFile(roster::kDefaultType);
    // Team and squad are the mission's, also for a character without a roster entry: without
    // them it would belong to no side and never see or be seen.
    state.SetTeam(command.GetTeam());
    state.SetSquad(command.GetSquad());
    ObjDesc* desc = context_->Assets().GetDescription(state.GetModelFile());
    if (desc == nullptr || desc->GetType() != kDescTroop) {
        // The mission would wait for this character for ever: the player learns why.
        ReportCreateFault(command, "\"" + state.GetModelFile() + "\" is not a troop description");
        return;
    }

    auto character = std::make_unique<Character>(
        static_cast<TroopDesc*>(desc), command.GetLocation(), &state, time, command.GetTargetID());
    auto event = AddObjectEvent::ForCurrentLevel(*context_, std::move(character),
                                                 command.GetLocation().GetRoomID(),
                                                 command.GetControlFlags());
    if (event == nullptr) {
        // No such room: the character is freed with the refusal.
        ReportCreateFault(command, "room " + std::to_string(command.GetLocation().GetRoomID()) +
                                       " is not in the level");
        return;
    }
    event->SetOldId(command.GetNPCID());
    // The library asks in the mission's order; the events of one millisecond run in any order.
    if (context_->Objects().ClaimFirstCreatedId())
        event->SetFirstCreated();
    PostGameTime(time, std::move(event));
    // The room's ambience starts with the character, on the game thread.
    PostGameTime(time, MakeEvent<AmbienceEvent>(command.GetLocation().GetRoomID(),
                                                context_->GetLevel()->GetSerial()));
}

void AIHost::ReportCreateFault(const CAICreateCmd& command, const std::string& cause) {
    context_->ShowMessage(command.GetCallSign() + " can't be created: " + cause,
                          Vertex4(0.0f, 0.0f, 0.0f, -1.0f), -1);
}

void AIHost::OnTalkCommand(const CAITalkCmd& command) {
    const int32_t time = static_cast<int32_t>(command.GetTime());
    if (context_->Prefs().Flag(kPrefSampledSpeech)) {
        PostGameTime(time, MakeEvent<SampledTalkEvent>(*this, command.GetFirstSound(),
                                                       command.GetSecondSound()));
    } else {
        const std::string& spoken =
            !command.GetAltText().empty() ? command.GetAltText() : command.GetText();
        if (!spoken.empty())
            PostGameTime(time, MakeEvent<SpeakTextEvent>(spoken));
    }
    if (context_->Prefs().Flag(kPrefDisplayTalk) && !command.GetText().empty())
        context_->ShowMessage(command.GetText(), command.GetColour(), command.GetDuration());
}

void AIHost::PlaySampledTalk(const std::string& firstSound, const std::string& secondSound,
                             int32_t time) {
    // The sound nick, then the answer where the nick ends; a speaker who talks while the channel
    // is busy waits for it, with a short pause.
    int32_t t = time;
    if (t < talkFreeAt_)
        t = talkFreeAt_ + kTalkPauseMs;
    for (const std::string* name : {&firstSound, &secondSound}) {
        Sound* sound = SoundManager::GetSound(context_->GetSoundManager(), *name, 1);
        if (sound == nullptr)
            continue;
        PostGameTime(t, MakeEvent<PlaySoundEvent>(sound));
        t += std::max(sound->Length(), 0);
        talkFreeAt_ = t;
    }
}

void AIHost::OnDeleteNodesCommand(const CAIMessage& command) {
    const auto& deleteNodes = static_cast<const CAIDeleteNodesCmd&>(command);
    PostGameTime(static_cast<int32_t>(command.GetTime()),
                 MakeEvent<DeleteNodesEvent>(deleteNodes.GetWaitEvent()));
}

// --- Nav-node deletions -------------------------------------------------------------------------

void AIHost::QueueNodeDeletion(Room* room, NavNodeIter position) {
    bool batchFull = false;
    {
        std::lock_guard<std::mutex> hold(deletionLock_);
        pendingDeletions_.push_back(PendingNodeDeletion{room, position});
        ++pendingCount_;
        batchFull = pendingCount_ == kDeletionBatchSize;
    }
    if (batchFull)
        Send(std::make_unique<CAIDeleteNodesMsg>(static_cast<uint32_t>(Now())));
}

void AIHost::FlushNodeDeletions(const std::shared_ptr<WaitEvent>& waitEvent) {
    std::list<PendingNodeDeletion> batch;
    {
        std::lock_guard<std::mutex> hold(deletionLock_);
        batch.swap(pendingDeletions_);
        pendingCount_ = 0;
    }
    EraseQueuedNodes(batch);
    if (waitEvent)
        waitEvent->Set();
}

// Erases each queued node (and its links) from its room's nav net, under the nav lock. An entry
// of a room that is no longer in the level, or of a node already erased, is dropped.
void AIHost::EraseQueuedNodes(const std::list<PendingNodeDeletion>& batch) {
    if (context_ == nullptr || batch.empty())
        return;
    std::lock_guard<std::recursive_mutex> navHold(context_->NavLock());
    std::lock_guard<std::recursive_mutex> hold(context_->Lock());
    Level* level = context_->GetLevel();
    if (level == nullptr)
        return;
    for (const PendingNodeDeletion& entry : batch) {
        for (int index = 1; index <= level->GetRoomCount(); ++index) {
            if (level->GetRoom(index) == entry.room) {
                entry.room->GetNavNet().EraseIfListed(entry.position);
                break;
            }
        }
    }
}

int AIHost::PendingDeletionCount() const {
    std::lock_guard<std::mutex> hold(deletionLock_);
    return pendingCount_;
}
