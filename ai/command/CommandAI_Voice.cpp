// Voice orders from the player and the spoken responses of the NPCs.
#include <memory>
#include <mutex>

#include "ai/command/CommandAI.h"
#include "ai/frame/AITrace.h"
#include "ai/frame/ControlAI.h"
#include "ai/frame/NPCKinds.h"
#include "ai/frame/NPCMap.h"
#include "ai/frame/NPCOrderMap.h"
#include "ai/frame/ZelAI.h"
#include "core/CAICommands.h"
#include "core/CAIGameMessages.h"

namespace {

// Added to the current game time for every talk command sent from this part.
constexpr uint32_t kTalkDelay = 20;

// An ID missing from the table gives an empty text, so the talk command still goes out with that
// part blank.
std::string TextOf(const NameTable& table, int32_t id) {
    const std::string* text = table.GetName(id);
    return text != nullptr ? *text : std::string();
}

}  // namespace

// An uncertain message gets response 1 and no orders. Otherwise the translator turns the message
// into a list of commands, which are carried out here one by one in the order they are popped.
void CommandAI::CAIVoiceMessageHandler(const CAIVoiceMessage& message) {
    ZelAI& ai = *m_pAI;
    if (message.IsUncertain()) {
        AI_OWNER_TRACE("CommandAI", "CAIVoiceMessage rejected \n");
        SayWavSpeech(1);
        return;
    }
    AI_OWNER_BLOCK_TRACE("CommandAI", "CAIVoiceMessage received from player ID=%d \n",
                         message.GetSpeakerID());
    // This loop only traces the words; the translator reads the message itself.
    for (int32_t i = 0; i < message.GetWordCount(); ++i) {
        const VoiceWord word = message.GetItem(i);
        switch (word.GetKind()) {
            case VoiceWord::kNumberAnnotation:
                AI_OWNER_TRACE("CommandAI",
                               "CAIVoiceMessage recognized word: %s numeric annotation: %d \n",
                               word.GetWord().c_str(), word.GetNumber());
                break;
            case VoiceWord::kTextAnnotation:
                AI_OWNER_TRACE("CommandAI",
                               "CAIVoiceMessage recognized word: %s string annotation: %s \n",
                               word.GetWord().c_str(), word.GetAnnotation().c_str());
                break;
            default:
                AI_OWNER_TRACE("CommandAI", "CAIVoiceMessage recognized word: %s \n",
                               word.GetWord().c_str());
                break;
        }
    }
    // A local copy, so that one message is acknowledged at most once while the member keeps the
    // setting for the next message.
    bool acknowledge = m_bAcknowledgements;
    std::unique_ptr<OrderList> orders = m_translator.Translate(message);
    if (!orders) {
        return;
    }
    NPCMap& map = ai.GetNPCMap();
    ControlAI& control = ai.GetControlAI();
    // Pop hands over ownership and returns null once the list is empty. Each command is destroyed
    // at the end of its round, so nothing called here may keep a reference to it.
    while (std::unique_ptr<CAICommand> command = orders->Pop()) {
        ReportCommand(*command);
        // The first command alone decides who answers. If its NPC is not in the map, nobody
        // acknowledges, as the flag is cleared either way.
        if (acknowledge) {
            SayAcknowledgement(command->GetNPCID(), message.GetSpeakerID());
            acknowledge = false;
        }
        // The casts below are unchecked and rely on the type naming the real class of the command.
        switch (command->GetType()) {
            case NPC_GOALTASK_CMD:
                ProcessGoalTaskChange(static_cast<const CAIGoalTaskCmd&>(*command));
                break;
            case NPC_CALL_CMD:
                ProcessCallCmd(static_cast<const CAICallCmd&>(*command));
                break;
            case NPC_FORMATION_CMD:
                m_tactics->ProcessFormationChange(static_cast<const CAIFormationCmd&>(*command));
                break;
            case NPC_STANCE_CMD: {
                const int32_t stance = static_cast<const CAIStanceCmd&>(*command).GetStance();
                NPCPlayer* npc = map.Find(command->GetNPCID(), true);
                // An NPC with broken morale ignores the order, and a stance it already has is not
                // ordered again. The same morale test guards shooting and moving; goal, call and
                // formation commands are passed on without it here.
                if (npc != nullptr && !control.IsMoraleBroken(*npc) && stance != npc->m_iStance) {
                    control.DoNPCstance(*npc, stance);
                }
                break;
            }
            case NPC_SHOOT_CMD: {
                NPCPlayer* npc = map.Find(command->GetNPCID(), true);
                NPCPlayer* target =
                    map.Find(static_cast<const CAIShootCmd&>(*command).GetTargetID(), true);
                if (npc != nullptr && target != nullptr && !control.IsMoraleBroken(*npc)) {
                    control.DoNPCShootTarget(*npc, *target);
                }
                break;
            }
            case NPC_MOVE_CMD:
                CarryOutMove(static_cast<const CAIMoveCmd&>(*command));
                break;
            default:
                break;
        }
    }
}

// The destination comes in three forms: x equal to kNoCoord means no place was named, only y and z
// equal to it means x is a room number, and anything else is a real position. The later steps use
// whatever the tactics have made of it.
void CommandAI::CarryOutMove(const CAIMoveCmd& command) {
    ZelAI& ai = *m_pAI;
    NPCMap& map = ai.GetNPCMap();
    NPCPlayer* npc = map.Find(command.GetNPCID(), true);
    if (npc == nullptr || ai.GetControlAI().IsMoraleBroken(*npc)) {
        return;
    }
    Vertex3 destination = command.GetDestination();
    int32_t stance = NPC_STANCE_STAND;
    int32_t speed = 2;
    // Must be tested before the room form below, which would otherwise take the missing x for a
    // room number.
    if (destination.x == kNoCoord) {
        // No place named: a cover order.
        m_tactics->GetCoverNode(*npc, destination, 1);
        stance = NPC_STANCE_PRONE;
        std::lock_guard lock(map);
        npc->m_iTask = NPC_TASK_MOVECOVER;
        speed = NPC_SPEED_MOVE;
    } else {
        SetObjectiveVertex(*npc, destination);
    }
    // For example (12, kNoCoord, kNoCoord) means room 12. For an NPC in another room,
    // SetNextRoomVertex is given the destination to work out before the move.
    if (destination.x != kNoCoord && destination.y == kNoCoord && destination.z == kNoCoord) {
        // A named location without a position: x holds its room.
        const auto room = static_cast<int32_t>(destination.x);
        if (room != npc->m_lRoom) {
            m_tactics->SetNextRoomVertex(*npc, room, destination);
        }
        std::lock_guard lock(map);
        npc->m_iTask = NPC_TASK_MOVECOVER;
        speed = NPC_SPEED_MOVE;
    }
    {
        std::lock_guard lock(map);
        // Set under the lock before either move method runs, so both find the new speed on the
        // NPC.
        npc->m_spSpeed = speed;
    }
    // True only if neither branch above has set the task to a move to cover, so just an order with
    // a real position can become a formation move. That move takes no stance.
    if (npc->m_iTask == NPC_TASK_FORMATION) {
        m_tactics->DoHPCvcFormationMove(*npc, destination);
    } else {
        m_tactics->MoveToDest(*npc, destination, stance);
    }
    // An exact comparison, made after the move methods have run: an NPC already standing on its
    // destination is pinged.
    if (destination == npc->m_vxLoc) {
        ai.GetControlAI().PingNPC(*npc);
    }
}

// One ID picks both the display text and the sound, so the two tables must use matching IDs. The
// spoken form stays empty.
void CommandAI::SayWavSpeech(int32_t id) {
    ZelAI& ai = *m_pAI;
    const std::string text = TextOf(ai.DisplayResponses(), id);
    const std::string sound = TextOf(ai.SoundResponses(), id);
    AI_OWNER_TRACE("CommandAI", "SayWavSpeech: %s \n", text.c_str());
    AI_OWNER_TRACE("CommandAI", "SayWavSpeech: %s \n", sound.c_str());
    ai.SendCmdToGame(std::make_unique<CAITalkCmd>(ai.GetGameTime() + kTalkDelay, text,
                                                  std::string(), std::string(), sound, 0.0f, 0.0f,
                                                  0.0f, -1.0f, -1));
}

// Class IDs come in pairs ten apart that share an answer: 1 and 11 give response 110, and so on up
// to 5 and 15 with 114. Any other class stays silent.
void CommandAI::SayClassResponse(const NPCPlayer& npc) {
    switch (npc.m_ucClassID) {
        case 1:
        case 11:
            SayWavSpeech(110);
            break;
        case 2:
        case 12:
            SayWavSpeech(111);
            break;
        case 3:
        case 13:
            SayWavSpeech(112);
            break;
        case 4:
        case 14:
            SayWavSpeech(113);
            break;
        case 5:
        case 15:
            SayWavSpeech(114);
            break;
        default:
            break;
    }
}

// An NPC that is no longer in the map gives no answer. An even draw picks response 21, an odd one
// 20.
void CommandAI::SayAcknowledgement(int32_t npcId, int32_t /*speakerId*/) {
    if (m_pAI->GetNPCMap().Find(npcId, true) == nullptr) {
        return;
    }
    const int draw = m_pAI->Random(0x7fff);
    SayWavSpeech(draw % 2 == 0 ? 21 : 20);
}

// For a text made by the caller; the ID selects only the sound. Of the speaker only its presence
// matters, choosing entry 3 or 1 of the speaker table. With the nickname "Hawk" and the text
// "halt" the display is " Hawk halt"; without an addressee the text follows two blanks.
void CommandAI::SaySomething(const NPCPlayer* speaker, const NPCPlayer* addressee,
                             const std::string& text, int32_t id) {
    ZelAI& ai = *m_pAI;
    const std::string word = TextOf(ai.Speakers(), speaker != nullptr ? 3 : 1);
    const std::string sound = TextOf(ai.SoundResponses(), id);
    const std::string name = addressee != nullptr ? " " + addressee->m_strNickName : " ";
    const std::string soundNick = addressee != nullptr ? addressee->m_strSoundNick : std::string();
    const std::string display = name + " " + text;
    const std::string spoken =
        word + " " + name + " " + TextOf(ai.SpokenResponses(), 101) + " " + text;
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", display.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", spoken.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", soundNick.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", sound.c_str());
    ai.SendCmdToGame(std::make_unique<CAITalkCmd>(ai.GetGameTime() + kTalkDelay, display, spoken,
                                                  soundNick, sound, 0.0f, 0.0f, 0.0f, -1.0f, -1));
}

// For a response drawn from a set, which needs consecutive IDs from firstId on. With a count of 1
// the bound passed to Random is 0.
void CommandAI::SaySomething(const NPCPlayer* speaker, const NPCPlayer* addressee, int32_t firstId,
                             int32_t count) {
    ZelAI& ai = *m_pAI;
    // Drawn once and used for display, spoken text and sound, so that all three belong to the same
    // response.
    const int32_t id = firstId + ai.Random(count - 1);
    const std::string word = TextOf(ai.Speakers(), speaker != nullptr ? 3 : 1);
    const std::string name = addressee != nullptr ? addressee->m_strNickName + " " : " ";
    const std::string soundNick = addressee != nullptr ? addressee->m_strSoundNick : std::string();
    const std::string sound = TextOf(ai.SoundResponses(), id);
    const std::string display = name + TextOf(ai.DisplayResponses(), id);
    // The linking phrase is entry 102 when someone is addressed and 100 otherwise. The name
    // already ends in a blank, so the response follows it directly.
    const std::string spoken = word + " " +
                               TextOf(ai.SpokenResponses(), addressee != nullptr ? 102 : 100) +
                               " " + name + TextOf(ai.SpokenResponses(), id);
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", display.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", spoken.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", soundNick.c_str());
    AI_OWNER_TRACE("CommandAI", "SaySomething: %s \n", sound.c_str());
    ai.SendCmdToGame(std::make_unique<CAITalkCmd>(ai.GetGameTime() + kTalkDelay, display, spoken,
                                                  soundNick, sound, 0.0f, 0.0f, 0.0f, -1.0f, -1));
}
