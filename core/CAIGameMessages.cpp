/*
 * Looks up one word of a heard phrase, checking the index.
 */
#include "core/CAIGameMessages.h"

VoiceWord CAIVoiceMessage::GetItem(int32_t index) const {
    if (index < 0 || index >= GetWordCount()) {
        return VoiceWord();
    }
    return m_words[static_cast<size_t>(index)];
}
