/*
 * Carries out the work the AI link posted for the game thread. The deletion and text events look
 * up the host or the speech output through their owner's context when they run; the callback and
 * sound events use pointers given at construction. A missing target ends an event quietly, except
 * that a deletion still signals its wait handle.
 */
#include "link/LinkEvents.h"

#include "core/WaitEvent.h"
#include "link/AIHost.h"
#include "link/LinkContext.h"
#include "sound/Sound.h"
#include "sound/TextToSpeech.h"
#include "stream/BlockReader.h"

// --- CallbackEvent --------------------------------------------------------------------------

void CallbackEvent::Execute() {
    if (function_ != nullptr && (host_ == nullptr || !host_->IsClosed()))
        function_(argument_, static_cast<uint32_t>(GetDueTime()));
}

// --- DeleteNodesEvent -----------------------------------------------------------------------

DeleteNodesEvent::~DeleteNodesEvent() {
    // Still held only when Execute has not run, since Execute moves the handle out.
    if (waitHandle_)
        waitHandle_->Set();
}

void DeleteNodesEvent::Execute() {
    // The wait is signalled here, once: the handle is let go of.
    std::shared_ptr<WaitEvent> waitHandle = std::move(waitHandle_);
    LinkContext* context = LinkContextOf(*this);
    AIHost* host = context != nullptr ? context->GetAIHost() : nullptr;
    if (host != nullptr) {
        host->FlushNodeDeletions(waitHandle);
    } else if (waitHandle) {
        // Nothing to erase; the AI thread must not wait for ever.
        waitHandle->Set();
    }
}

// --- SpeakTextEvent -------------------------------------------------------------------------

SpeakTextEvent::SpeakTextEvent(BlockReader& reader) : Event(reader) {
    for (;;) {
        char byte = 0;
        reader.Read(&byte, 1);
        if (byte == 0)
            break;
        // The 0 byte is tested first, so exactly 4096 bytes pass and one more non-zero byte fails.
        if (text_.size() >= kMaxText)
            reader.Fail("Spoken text longer than " + std::to_string(kMaxText) + " bytes.");
        text_.push_back(byte);
    }
}

// Writing size() + 1 bytes includes the closing 0: "Hi" goes out as three.
void SpeakTextEvent::Write(std::ostream& out) const {
    blockio::WriteHeader(out, kType, 1);
    Event::Write(out);
    // The text ends at its first 0 byte when read back.
    out.write(text_.c_str(), static_cast<std::streamsize>(text_.size()) + 1);
}

void SpeakTextEvent::Execute() {
    LinkContext* context = LinkContextOf(*this);
    if (context == nullptr || context->GetTextToSpeech() == nullptr)
        return;
    context->GetTextToSpeech()->Speak(text_);
}

// --- PlaySoundEvent -------------------------------------------------------------------------

void PlaySoundEvent::Execute() {
    if (sound_ == nullptr)
        return;
    sound_->Play(1);
    // Released only after Play, since this reference may be the last.
    sound_->Release();
}
