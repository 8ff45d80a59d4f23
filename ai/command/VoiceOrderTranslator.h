#pragma once
// Turns voice messages into orders. For now it only fills the four display-name tables that
// describe orders in words; translating orders comes with the rest of Command AI.
class ZelAI;

class VoiceOrderTranslator {
public:
    // Stores the owner and fills the goal, task, command and formation display names.
    void Init(ZelAI& owner);

private:
    ZelAI* m_pAI = nullptr;
};
