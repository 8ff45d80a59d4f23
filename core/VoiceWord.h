#pragma once
// One word of a recognised voice phrase, with the annotation the grammar attached to it.
#include <cstdint>
#include <string>
#include <utility>

class VoiceWord {
public:
    // What the annotation holds.
    enum Kind : int32_t {
        kTextAnnotation = 0,
        kNumberAnnotation = 1,
        kNoAnnotation = 2,
    };

    VoiceWord() = default;
    VoiceWord(std::string word, std::string annotation, int32_t number, int32_t kind)
        : m_word(std::move(word)),
          m_annotation(std::move(annotation)),
          m_number(number),
          m_kind(kind) {}

    std::string GetWord() const { return m_word; }
    std::string GetAnnotation() const { return m_annotation; }
    int32_t GetNumber() const { return m_number; }
    int32_t GetKind() const { return m_kind; }

private:
    std::string m_word;
    std::string m_annotation;
    int32_t m_number = 0;
    int32_t m_kind = kNoAnnotation;
};
